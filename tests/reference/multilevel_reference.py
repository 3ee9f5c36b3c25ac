#!/usr/bin/env python3
"""Multi-level modularity optimisation, written out plainly in Python as the
library does it (ratio rule, light links, component split, aggregation with
pairs in key order, one level per resolution), on Zachary's karate club in the
link order of data/karate.txt and on two 5-cliques joined by one link. For
every level it prints the level's community numbers and, for the partition of
the input nodes that the levels compose to, networkx's community.modularity
and igraph's modularity (weight=None, resolution 1).
Run: /usr/bin/python3 tests/reference/multilevel_reference.py > tests/reference/multilevel_expected.h"""
import os

import igraph as ig
import networkx as nx
from networkx.algorithms import community as nx_community


class Problem:
    def __init__(self, n, links, members=None, self_weights=None, degrees=None):
        self.n = n
        self.links = links  # (a, b, w) in order
        self.items = [[] for _ in range(n)]  # (link, far end) in link order
        computed = [0.0] * n
        for l, (a, b, w) in enumerate(links):
            if a == b:
                continue
            self.items[a].append((l, b))
            self.items[b].append((l, a))
            computed[a] += w
            computed[b] += w
        self.degree = degrees if degrees is not None else computed
        self.members = members if members is not None else [1] * n
        self.self_weight = self_weights if self_weights is not None else [0.0] * n
        self.alive = [True] * len(links)
        self.community = list(range(n))
        self.total = list(self.degree)
        self.internal = list(self.self_weight)
        self.size = list(self.members)


def light_links(p, percent):
    if percent == 0:
        return
    keep = [False] * len(p.links)
    for v in range(p.n):
        heaviest = 0.0
        for l, _ in p.items[v]:
            heaviest = max(heaviest, p.links[l][2])
        threshold = heaviest * (percent / 100.0)
        for l, _ in p.items[v]:
            if p.links[l][2] > threshold:
                keep[l] = True
    p.alive = [a and k for a, k in zip(p.alive, keep)]


def first_phase(run, p, g):
    m = run["M"]
    start = run["Q"]
    last, converged = -1.0, 0
    while True:
        moves = 0
        for i in range(p.n):
            x = p.community[i]
            if (converged > 0 and p.size[x] > 1) or not m > 0:
                continue
            s, d, f = p.members[i], p.degree[i], p.self_weight[i]
            order, weight, inside = [], {}, 0.0
            for l, j in p.items[i]:
                if not p.alive[l]:
                    continue
                w, y = p.links[l][2], p.community[j]
                if y == x:
                    inside += w
                elif run["limit"] == 0 or run["pass"] < 2 or p.size[y] + s <= 100 * run["limit"]:
                    if y not in weight:
                        order.append(y)
                        weight[y] = 0.0
                    weight[y] += w
            removal = 0.0 if p.size[x] == 1 else (p.total[x] - d) * g * d / m - inside
            best, best_ratio, best_gain = None, 0.0, 0.0
            for y in order:
                t = p.total[y]
                if t == 0:
                    continue
                gain = removal + weight[y] - d * g * t / m
                if gain / t > best_ratio:
                    best, best_ratio, best_gain = y, gain / t, gain
            if best is None or best_gain == 0:
                continue
            p.total[x] -= d
            p.internal[x] -= f + 2 * inside
            p.size[x] -= s
            p.community[i] = best
            p.total[best] += d
            p.internal[best] += f + 2 * weight[best]
            p.size[best] += s
            run["Q"] += 2 * best_gain / m
            moves += 1
        q = run["Q"]
        if moves == 0 or (abs(q) > 1e-6 and (q - last) / abs(q) < run["tolerance"]) or (
                abs(q) < 1e-6 and abs(last) < 1e-6):
            converged += 1
            if converged > 1:
                break
        else:
            last = q
    run["improved"] = run["Q"] > start + 1e-6


def split(run, p):
    parent = list(range(p.n))

    def root(v):
        while parent[v] != v:
            v = parent[v]
        return v

    for i in range(p.n):
        for _, j in p.items[i]:
            if j > i and p.community[j] == p.community[i]:
                ri, rj = root(i), root(j)
                if ri != rj:
                    parent[rj] = ri
    p.community = [root(v) for v in range(p.n)]
    p.total = [0.0] * p.n
    p.internal = [0.0] * p.n
    p.size = [0] * p.n
    for i in range(p.n):
        c = p.community[i]
        p.total[c] += p.degree[i]
        p.size[c] += p.members[i]
        p.internal[c] += p.self_weight[i]
    for i in range(p.n):
        for l, j in p.items[i]:
            if p.community[j] == p.community[i]:
                p.internal[p.community[i]] += p.links[l][2]
    m = run["M"]
    if m > 0:
        run["Q"] = sum(p.internal[c] - p.total[c] * p.total[c] / m for c in range(p.n)) / m


def aggregate(run, p, to_new, to_community):
    pairs = {}
    for i in range(p.n):
        for l, j in p.items[i]:
            c1, c2 = p.community[i], p.community[j]
            if c1 < c2:
                pairs[(c1, c2)] = pairs.get((c1, c2), 0.0) + p.links[l][2]
    links = [(to_new[c1], to_new[c2], pairs[(c1, c2)]) for c1, c2 in sorted(pairs)]
    q = Problem(len(to_community), links, members=[p.size[c] for c in to_community],
                self_weights=[p.internal[c] for c in to_community], degrees=[p.total[c] for c in to_community])
    light_links(q, run["light"])
    return q


def solve(n, links, resolutions, light=10, pass_limit=20, tolerance=0.001, community_links=False):
    p = Problem(n, [(a, b, 1.0) for a, b in links])
    run = {"M": sum(p.degree), "limit": 0, "light": light, "tolerance": tolerance}
    light_links(p, light)
    resolutions = sorted(resolutions, reverse=True)
    run["Q"] = -resolutions[0] * sum(t * t for t in p.total) / run["M"] ** 2
    levels = []
    for r, g in enumerate(resolutions):
        run["pass"] = 0
        saved, dropped = [], False
        while True:
            first_phase(run, p, g)
            split(run, p)
            in_use = sorted(set(p.community))
            to_new = {c: k for k, c in enumerate(in_use)}
            if g == 1.0:
                q = run["Q"]
            else:
                q = sum(p.internal[c] - p.total[c] * p.total[c] / run["M"] for c in in_use) / run["M"]
            saved.append(([to_new[p.community[i]] for i in range(p.n)], q, len(in_use)))
            if not run["improved"]:
                dropped = len(saved) > 1
                if dropped:
                    saved.pop()
                break
            run["pass"] += 1
            if run["pass"] >= pass_limit:
                break
            p = aggregate(run, p, to_new, in_use)
        if not dropped and (r + 1 < len(resolutions) or community_links) and len(in_use) < p.n:
            p = aggregate(run, p, to_new, in_use)
        numbers = list(range(len(saved[0][0])))
        for node_map, _, _ in saved:
            numbers = [node_map[k] for k in numbers]
        levels.append((g, numbers, saved[-1][1], saved[-1][2]))
    return levels


def compose(levels, n):
    out, node_level = [], list(range(n))
    for _, numbers, _, _ in levels:
        node_level = [numbers[k] for k in node_level]
        out.append(list(node_level))
    return out


def ints(values):
    return "{" + ", ".join(str(v) for v in values) + "}"


def emit(name, n, links, resolutions):
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from(links)
    igraph_graph = ig.Graph(n=n, edges=links)
    levels = solve(n, links, resolutions)
    print("inline const MultilevelExpected %s = {" % name)
    print("    %s," % ints(sorted(resolutions, reverse=True)))
    print("    {")
    for (g, numbers, q, count), partition in zip(levels, compose(levels, n)):
        groups = {}
        for v, c in enumerate(partition):
            groups.setdefault(c, set()).add(v)
        nx_q = nx_community.modularity(graph, list(groups.values()), weight=None)
        ig_q = igraph_graph.modularity(partition)
        assert abs(nx_q - q) < 1e-12 and abs(ig_q - q) < 1e-12, (name, g, q, nx_q, ig_q)
        print("        {%.17g, %d, %s, %.17g, %.17g}," % (g, count, ints(numbers), nx_q, ig_q))
    print("    },")
    print("};")


def karate_links():
    """The links of data/karate.txt in file order, checked to be networkx's karate club."""
    here = os.path.dirname(os.path.abspath(__file__))
    karate = []
    with open(os.path.join(here, "..", "..", "data", "karate.txt")) as lines:
        for line in lines:
            line = line.split("#")[0].split()
            if line:
                karate.append((int(line[0]), int(line[1])))
    assert {frozenset(e) for e in karate} == {frozenset(e) for e in nx.karate_club_graph().edges()}
    return karate


def main():
    karate = karate_links()
    cliques = []
    for side in range(2):
        for a in range(5):
            for b in range(a + 1, 5):
                cliques.append((side * 5 + a, side * 5 + b))
    cliques.append((0, 5))
    print("// Generated by tests/reference/multilevel_reference.py; do not edit.")
    print("#pragma once")
    print("#include <cstdint>")
    print("#include <vector>")
    print("struct MultilevelExpectedLevel {")
    print("  double resolution;")
    print("  int32_t communities;")
    print("  std::vector<int32_t> numbers;  // per community of the level before (per node at level 0)")
    print("  double networkx_modularity;    // of the composed partition of the input nodes")
    print("  double igraph_modularity;")
    print("};")
    print("struct MultilevelExpected {")
    print("  std::vector<double> resolutions;  // largest first")
    print("  std::vector<MultilevelExpectedLevel> levels;")
    print("};")
    emit("kKarateAtOne", 34, karate, [1.0])
    emit("kKarateAtThree", 34, karate, [2.0, 1.0, 0.5])
    emit("kTwoFiveCliques", 10, cliques, [1.0])


if __name__ == "__main__":
    main()
