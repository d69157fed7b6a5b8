#!/usr/bin/env python3
"""Writes an rnews batch of realistic articles for the quellin benchmark.

usage: gen_toss_batch.py OUTPUT ARTICLES [BODY_BYTES | small]

Articles go to 20 newsgroups (bench.group01 .. bench.group20), a tenth of
them crossposted to a second group.  Headers are about 600 bytes; bodies
are mostly 500 bytes to 4 KB of text lines, now and then up to 40 KB.
With BODY_BYTES the batch holds one article whose body is that long; with
"small" the bodies are 100 bytes to 1.5 KB, as in a night of short
postings (many messages for the batch's size).  The output is the same for
the same arguments.
"""
import random
import sys

from text_pool import line_pool


def main():
    out_path = sys.argv[1]
    count = int(sys.argv[2])
    small = len(sys.argv) > 3 and sys.argv[3] == "small"
    big = int(sys.argv[3]) if len(sys.argv) > 3 and not small else 0
    rnd = random.Random(1994)
    words = ("the of and to in is that for it as was with be by on not he "
             "this are or his from at which but have an they you were her "
             "gateway fidonet usenet batch node zone net point echo mail "
             "article header body path newsgroups subject").split()
    pool = line_pool(rnd, words)
    with open(out_path, "wb", buffering=1 << 20) as out:
        for serial in range(count):
            g = rnd.randint(1, 20)
            groups = "bench.group%02d" % g
            if serial % 10 == 9:
                groups += ",bench.group%02d" % (g % 20 + 1)
            head = (
                "Path: site%d!site%d!not-for-mail\n"
                "From: User Number%d <user%d@site%d.example.org>\n"
                "Newsgroups: %s\n"
                "Subject: Re: a question about gateways number %d\n"
                "Date: Sun, 07 Mar 1993 14:02:33 -0500\n"
                "Message-ID: <%d.%d@site%d.example.org>\n"
                "References: <%d@a.example.org> <%d@b.example.org>\n"
                "Organization: The Benchmark Society of Example\n"
                "Lines: 42\n"
                "Xref: site1 %s:%d\n"
                "X-Newsreader: tin 1.2 PL1\n"
                "\n" % (rnd.randint(1, 99), rnd.randint(1, 99), serial,
                        serial, serial % 97, groups, serial, serial,
                        rnd.randint(1, 1 << 30), serial % 53, serial,
                        serial + 1, groups, serial))
            body = []
            if big:
                size = big
            elif small:
                size = rnd.randint(100, 1500)
            elif rnd.random() < 0.02:
                size = rnd.randint(8000, 40000)
            else:
                size = rnd.randint(500, 4000)
            n = 0
            while n < size:
                line = pool[rnd.randrange(len(pool))]
                body.append(line)
                n += len(line)
            text = (head + "".join(body)).encode()
            out.write(b"#! rnews %d\n" % len(text))
            out.write(text)


if __name__ == "__main__":
    main()
