#!/usr/bin/env python3
"""Independent transcription of the record sort, used to produce the tie-order
fixtures in array_sort_test.cpp. Records are (key, tag); only keys compare.
Counts comparisons too. Run: python3 array_sort_reference.py"""


def quicksort(records):
    a = list(records)
    stats = {"cmp": 0}

    def cmp(i, j):
        stats["cmp"] += 1
        x, y = a[i][0], a[j][0]
        return (x > y) - (x < y)

    def swap(i, j):
        a[i], a[j] = a[j], a[i]

    def insertion(lo, n, budget):
        for i in range(lo + 1, lo + n):
            j = i
            while j > lo and cmp(j - 1, j) > 0:
                swap(j - 1, j)
                budget -= 1
                if budget == 0:
                    return False
                j -= 1
        return True

    def med3(f, s, t):
        o = cmp(f, s)
        if o == 0:
            return s
        sm, lg = (f, s) if o < 0 else (s, f)
        if cmp(lg, t) <= 0:
            return lg
        if cmp(sm, t) <= 0:
            return t
        return sm

    stack = []

    def partition(lo, n):
        hi = lo + n - 1
        mid = lo + n // 2
        if n <= 40:
            p = med3(lo, mid, hi)
        else:
            d = n // 8
            p = med3(med3(lo, lo + d, lo + 2 * d), med3(mid - d, mid, mid + d), med3(hi - 2 * d, hi - d, hi))
        swap(lo, p)
        pa = pb = lo + 1
        pc = pd = hi
        hint = 2
        while True:
            while pb <= pc:
                o = cmp(pb, lo)
                if o > 0:
                    break
                if o == 0:
                    swap(pa, pb)
                    pa += 1
                pb += 1
            while pb <= pc:
                o = cmp(pc, lo)
                if o < 0:
                    break
                if o == 0:
                    swap(pc, pd)
                    pd -= 1
                pc -= 1
            if pb > pc:
                break
            swap(pb, pc)
            pb += 1
            pc -= 1
            hint = 0
        s = min(pa - lo, pb - pa)
        for i in range(s):
            swap(lo + i, pb - s + i)
        s = min(pd - pc, hi - pd)
        for i in range(s):
            swap(pb + i, lo + n - s + i)
        less = (lo, pb - pa, hint)
        greater = (lo + n - (pd - pc), pd - pc, hint)
        if greater[1] < less[1]:
            stack.append(less)
            return greater
        stack.append(greater)
        return less

    lo, n, hint = 0, len(a), 1
    while True:
        if n < 8:
            budget = 64
        elif hint == 0:
            lo, n, hint = partition(lo, n)
            continue
        elif hint == 1:
            budget = 1
        else:
            budget = n
        if not insertion(lo, n, budget):
            lo, n, hint = partition(lo, n)
            continue
        if not stack:
            return a, stats["cmp"]
        lo, n, hint = stack.pop()


FIXTURES = [
    [3, 1, 3, 2, 1, 3, 2, 1, 3, 2],
    [5, 5, 5, 5, 1, 1, 1, 1, 9, 9, 5, 1],
    [2, 2, 2, 2, 2, 2, 2, 2, 2],
    [7, 3, 7, 3, 7, 3, 7, 3, 7, 3, 0, 0, 7, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
     0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 4, 4, 4, 4, 4, 2, 2],
]

if __name__ == "__main__":
    for keys in FIXTURES:
        out, _ = quicksort([(k, i) for i, k in enumerate(keys)])
        print("{" + ", ".join(str(t) for _, t in out) + "}")
