#!/usr/bin/env python3
"""Independent transcription of the indexed heap's insert, decrease and pop
rules, used to produce the tie-order fixture in indexed_heap_test.cpp: a
sequence of operations on keys drawn from a few values, so that most keys
tie, with the nodes in the order they leave and the comparison count.
Run: python3 indexed_heap_reference.py"""


class Heap:
    def __init__(self, capacity):
        self.e = [None] * (capacity + 1)  # (node, key), 1-based
        self.pos = [0] * capacity
        self.n = 0
        self.cmp = 0

    def _up(self, i, node, key):
        while i >= 2:
            self.cmp += 1
            p = i // 2
            if key >= self.e[p][1]:
                break
            self.e[i] = self.e[p]
            self.pos[self.e[i][0]] = i
            i = p
        self.e[i] = (node, key)
        self.pos[node] = i

    def insert(self, node, key):
        self.n += 1
        self._up(self.n, node, key)

    def decrease(self, node, key):
        self._up(self.pos[node], node, key)

    def pop(self):
        result = self.e[1][0]
        self.n -= 1
        if self.n == 0:
            return result
        self.cmp += 1
        moving = self.e[self.n + 1]
        i = 1
        while 2 * i <= self.n:
            c = 2 * i
            if c < self.n:
                self.cmp += 1
                if self.e[c][1] > self.e[c + 1][1]:
                    c += 1
            if self.e[c][1] >= moving[1]:
                break
            self.e[i] = self.e[c]
            self.pos[self.e[i][0]] = i
            i = c
        self.e[i] = moving
        self.pos[moving[0]] = i
        return result


def main():
    state = 12345

    def rand(m):
        nonlocal state
        state = (state * 1103515245 + 12345) % (1 << 31)
        return (state >> 8) % m

    capacity = 24
    heap = Heap(capacity)
    inside = {}
    waiting = list(range(capacity))
    ops = []  # (kind, node, key): 0 insert, 1 decrease, 2 pop
    pops = []
    for _ in range(90):
        choice = rand(10)
        if waiting and (choice < 4 or not inside):
            node = waiting.pop(rand(len(waiting)))
            key = float(rand(4) + 4)
            heap.insert(node, key)
            inside[node] = key
            ops.append((0, node, key))
        elif choice < 7 and inside:
            node = sorted(inside)[rand(len(inside))]
            key = inside[node] - float(rand(3))
            heap.decrease(node, key)
            inside[node] = key
            ops.append((1, node, key))
        elif inside:
            node = heap.pop()
            del inside[node]
            waiting.append(node)
            ops.append((2, node, 0.0))
            pops.append(node)
    while inside:
        node = heap.pop()
        del inside[node]
        ops.append((2, node, 0.0))
        pops.append(node)
    print("// kind (0 insert, 1 decrease, 2 pop), node (the expected one for pops), key")
    for i in range(0, len(ops), 6):
        print("      " + " ".join("{%d, %d, %.1f}," % op for op in ops[i:i + 6]))
    print("// comparisons:", heap.cmp)


if __name__ == "__main__":
    main()
