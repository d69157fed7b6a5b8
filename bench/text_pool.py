"""Body lines for the benchmark batches: a pool of text lines, reused so
that generating a batch runs at disk speed."""


def line_pool(rnd, words, size=4096):
    """`size` lines of 0 to 78 characters of `words`, each ended by LF."""
    pool = []
    for _ in range(size):
        n = rnd.randint(0, 78)
        line = ""
        while len(line) < n:
            line += rnd.choice(words) + " "
        pool.append(line[:n].rstrip() + "\n")
    return pool
