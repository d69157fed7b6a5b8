#!/usr/bin/env python3
"""Generates a board for the ferrit benchmark.

usage: gen_areas.py <dir> <areas> <messages per area>

Each area bench.gNN holds a high-water message, 10 % of the message count
as tossed articles (sent, with their header lines, each posted to the area
and the next one), then the new messages: the first tenth of them replies
to a tossed article (and so crossposted to the next area), the rest new
local messages.  Texts are 300 to 3,000 bytes of words, with FidoNet
control lines, a tear and an origin line.  Also writes Ferrit.Cfg.
"""
import os
import random
import struct
import sys

WORDS = ("the of and to in is you that it he was for on are as with his they "
         "at be this have from or one had by word but not what all were we "
         "when your can said there use an each which she do how their if "
         "modem disk board message gateway news usenet fidonet echo area").split()


def header(frm, to, subject, reply_to=0, attribute=0):
    def field(s, n):
        return s.encode()[:n].ljust(n, b"\0")
    return (field(frm, 36) + field(to, 36) + field(subject, 72) +
            field("05 Mar 93  14:22:05", 20) +
            struct.pack("<13h", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, reply_to,
                        attribute, 0))


def body(rng, size):
    lines, line, total = [], [], 0
    while total < size:
        w = rng.choice(WORDS)
        line.append(w)
        total += len(w) + 1
        if len(" ".join(line)) > 60 + rng.randrange(15):
            lines.append(" ".join(line))
            line = []
    lines.append(" ".join(line))
    return "\r".join(lines) + "\r"


def main():
    root, areas, per_area = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(1993)
    parents = per_area // 10
    groups = ["bench.g%02d" % i for i in range(areas)]
    with open(os.path.join(root, "Ferrit.Cfg"), "w", newline="") as cfg:
        cfg.write("ALIAS benchsite\r\nOUTFILE %s/out.bat\r\n" % root)
        cfg.write("BEGIN_NEWSGROUPS\r\n")
        for g in groups:
            cfg.write("%s %s/%s\r\n" % (g, root, g))
        cfg.write("END\r\n")
    for i, g in enumerate(groups):
        d = os.path.join(root, g)
        os.makedirs(d, exist_ok=True)
        other = groups[(i + 1) % len(groups)]
        mark = header("Pallamar Ferrit", "Pallamar Ferrit", "mark", 1 + parents,
                      8)
        with open(os.path.join(d, "1.msg"), "wb") as f:
            f.write(mark + b"mark\r")
        for p in range(parents):
            n = 2 + p
            text = ("Newsgroups: %s,%s\rSubject: Topic %d\r"
                    "Message-ID: <p%d.%s@far.example>\rFrom: someone@far.example"
                    " (Some One)\rDate: Thu, 4 Mar 93 10:00:00 GMT\r\r" %
                    (g, other, n, n, g)) + body(rng, 1500)
            with open(os.path.join(d, "%d.msg" % n), "wb") as f:
                f.write(header("Some One", "All", "Topic %d" % n, 0, 8) +
                        text.encode())
        for k in range(per_area):
            n = 2 + parents + k
            if k < per_area // 10:
                parent = 2 + k % parents
                h = header("Board User", "Some One", "Re: Topic %d" % parent,
                           parent)
                text = "%R\r" + body(rng, rng.randrange(300, 3000))
            else:
                h = header("Board User %d" % (k % 7), "All",
                           "Local subject %d" % k)
                text = body(rng, rng.randrange(300, 3000))
            text = ("\x01MSGID: 1:234/5 %08x\r" % n + text +
                    "--- BenchEdit 1.0\r * Origin: The bench board (1:234/5)\r")
            with open(os.path.join(d, "%d.msg" % n), "wb") as f:
                f.write(h + text.encode())


if __name__ == "__main__":
    main()
