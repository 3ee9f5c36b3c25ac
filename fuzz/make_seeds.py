#!/usr/bin/env python3
"""Writes the seed corpus of the group-runs fuzz target (fuzz/corpus/).

Each seed is a small host case in the byte layout that fuzz_case.h describes:
the fuzzer starts from these and mutates them. Run: python3 fuzz/make_seeds.py
"""
import os

SUMMARY = {100: 0, 107: 1, 108: 2, 109: 3, 110: 4, 111: 5, 112: 6, 113: 7, 160: 8, 161: 9, 162: 10, 163: 11}
REACH = {100: 0, 108: 1, 109: 2, 112: 3, 180: 4, 181: 5, 182: 6, 183: 7, 184: 8}
BUILD = {1: 0, 2: 1, 3: 2, 5: 3, 6: 4, 20: 5, 21: 6, 22: 7, 23: 8, 24: 9, 52: 13, 60: 15}


def value(v):
    """The byte that reads as the small value v (-1 to 6)."""
    return v + 1


def threads(t):
    return t + 1


def codes(table, pairs):
    out = [len(pairs)]
    for code, v in pairs:
        out += [table[code], threads(v) if code == 108 else value(v)]
    return out


def case(n, links, labels, build=(), summary=(), reach=(), sources=(), tag=1, table_type=0, link_weights=None,
         node_weights=None, second_work=False, host=(0, 0, 0, 0, 0, 0, 0, 0)):
    out = [n, table_type, len(links)]
    for a, b in links:
        out += [a, b]
    columns = (1 if link_weights else 0) | (2 if node_weights else 0) | (4 if second_work else 0)
    out.append(columns)
    out += link_weights or []
    out += node_weights or []
    out += labels
    out += codes(BUILD, build) + codes(SUMMARY, summary) + codes(REACH, reach)
    out.append(len(sources))
    for node, t in sources:
        out += [node, t + 1]
    out.append(value(tag))
    out += list(host)
    return bytes(out)


PATH6 = [(0, 1), (1, 2), (2, 3), (3, 4), (4, 5)]
SEEDS = {
    "summary_gap": case(6, [(0, 1), (2, 3), (3, 4)], [0, 0, 3, 3, 3, 5],
                        summary=[(100, 2), (108, 2), (110, 2), (161, 3), (162, 2)]),
    "reach_two_groups": case(6, PATH6, [0, 0, 0, 1, 1, 1], reach=[(180, 3), (108, 2)],
                             sources=[(0, 1), (4, 2), (5, 2)]),
    "reach_every_node": case(6, PATH6, [0, 0, 2, 2, 2, 2], reach=[(184, 1), (109, -1), (108, 2)],
                             second_work=True),
    "weighted_summary": case(5, [(0, 1), (1, 2), (2, 3), (3, 4), (4, 0)], [0, 0, 0, 1, 1],
                             summary=[(162, 3), (163, 1), (160, 1), (100, 3)], link_weights=[2, 3, 4, 5, 6],
                             node_weights=[1, 2, 3, 4, 5]),
    "directed_split": case(4, [(0, 1), (2, 0), (1, 3)], [0, 0, 0, 0], table_type=1, build=[(3, 1)],
                           reach=[(180, 0), (182, 1)], sources=[(0, 1)]),
    "interrupted": case(6, PATH6, [0, 0, 0, 1, 1, 1], summary=[(162, 2), (108, 2)], reach=[(108, 2)],
                        sources=[(0, 1), (3, 1)], host=(0, 0, 200, 0, 0, 0, 0, 0)),
    "out_of_memory": case(6, PATH6, [0, 0, 0, 1, 1, 1], summary=[(161, 1)], reach=[(108, 2)],
                          sources=[(0, 1), (3, 1)], host=(128, 40, 0, 0, 0, 0, 0, 0)),
    "failing_waits": case(6, PATH6, [0, 1, 2, 0, 1, 2], summary=[(108, 3)], reach=[(108, 3)],
                          sources=[(0, 1), (1, 2), (2, 3)], host=(0, 0, 0, 1, 200, 129, 230, 0)),
}

if __name__ == "__main__":
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(here, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(here, name), "wb") as out:
            out.write(data)
