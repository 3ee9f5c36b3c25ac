#!/usr/bin/env python3
"""Degrees of Zachary's karate club (data/karate.txt) by networkx, for the
degree table of graph_degree_test.cpp: the plain club as an undirected graph
and as a directed one (links from the first to the second index of a line),
and the club with extra links (self-links at 0 and 33, a second 0-1 link and
a reverse 1 -> 0 link) as multigraphs. networkx counts an undirected
self-link twice; the graph counts it once (one adjacency entry), so the
undirected figures with self-links are networkx's less the node's self-links.
Run: python3 tests/reference/graph_degree_reference.py data/karate.txt"""
import sys

import networkx as nx

EXTRA = [(0, 0), (33, 33), (0, 1), (1, 0)]


def read(path):
    links = []
    for line in open(path):
        line = line.split("#")[0].split()
        if line:
            links.append((int(line[0]), int(line[1])))
    return links


def row(name, values):
    print("const std::vector<int32_t> %s = {%s};" % (name, ", ".join(str(v) for v in values)))


def main():
    links = read(sys.argv[1])
    n = 1 + max(max(link) for link in links)
    g = nx.Graph(links)
    d = nx.DiGraph(links)
    row("kKarateDegree", [g.degree(v) for v in range(n)])
    row("kKarateIn", [d.in_degree(v) for v in range(n)])
    row("kKarateOut", [d.out_degree(v) for v in range(n)])
    extra = links + EXTRA
    mg = nx.MultiGraph(extra)
    md = nx.MultiDiGraph(extra)
    loops = [sum(1 for a, b in EXTRA if a == b == v) for v in range(n)]
    row("kExtraNetworkxDegree", [mg.degree(v) for v in range(n)])
    row("kExtraDegree", [mg.degree(v) - loops[v] for v in range(n)])
    row("kExtraIn", [md.in_degree(v) for v in range(n)])
    row("kExtraOut", [md.out_degree(v) for v in range(n)])


main()
