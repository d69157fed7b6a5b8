#!/usr/bin/env python3
"""Writes a large rnews batch of realistic articles for the pallamar benchmark.

usage: gen_batch.py OUTPUT MEGABYTES [GROUP]

Articles have about 1 KB of headers and bodies of 1-20 KB of text lines,
with an occasional large one (200 KB - 1 MB).  The output is the same for
the same arguments.
"""
import random
import sys

from text_pool import line_pool


def main():
    out_path = sys.argv[1]
    target = int(sys.argv[2]) * 1024 * 1024
    group = sys.argv[3] if len(sys.argv) > 3 else "news.bench"
    rnd = random.Random(1994)
    words = ("the of and to in is that for it as was with be by on not he "
             "this are or his from at which but have an they you were her "
             "all she there would their we him been has when who will more "
             "no if out so said what up its about into than them can only "
             "other new some could time these two may then do first any my "
             "now such like our over man me even most made after also did "
             "gateway fidonet usenet batch node zone net point echo mail "
             "article header body path newsgroups subject").split()
    pool_text = line_pool(rnd, words)
    sites = ["site%d" % i for i in range(200)]
    written = 0
    serial = 0
    with open(out_path, "wb", buffering=1 << 20) as out:
        while written < target:
            serial += 1
            path = "!".join(rnd.sample(sites, rnd.randint(3, 9)))
            headers = [
                "Path: " + path + "!not-for-mail",
                "From: user%d@site%d.example.org (User %d)" %
                (serial % 997, serial % 200, serial % 997),
                "Newsgroups: " + group,
                "Subject: Re: discussion thread number %d about things" %
                (serial % 5000),
                "Message-ID: <%d.%d@site%d.example.org>" %
                (serial, rnd.randint(1, 1 << 30), serial % 200),
                "Date: Sat, 12 Mar 1994 14:%02d:%02d GMT" %
                (serial % 60, serial * 7 % 60),
                "Organization: The Example Organization of Site %d" %
                (serial % 200),
                "References: " + " ".join(
                    "<%d@site%d.example.org>" % (rnd.randint(1, 1 << 30), i)
                    for i in range(rnd.randint(1, 8))),
                "Relay-Version: version B 2.10.3 4.3bsd-beta 6/6/85",
                "NNTP-Posting-Host: host%d.example.org" % (serial % 300),
                "X-Newsreader: Example Reader 1.%d" % (serial % 10),
                "Distribution: world",
                "Lines: %d" % rnd.randint(10, 400),
            ]
            if rnd.random() < 0.002:
                size = rnd.randint(200 * 1024, 1024 * 1024)
            else:
                size = rnd.randint(1024, 20 * 1024)
            body = []
            got = 0
            i = rnd.randrange(len(pool_text))
            while got < size:
                t = pool_text[i]
                body.append(t)
                got += len(t)
                i = (i + 7) % len(pool_text)
            text = "\n".join(headers) + "\n\n" + "".join(body)
            data = text.encode("ascii")
            out.write(b"#! rnews %d\n" % len(data))
            out.write(data)
            written += len(data)
    print("%s: %d articles, %d bytes" % (out_path, serial, written))


if __name__ == "__main__":
    main()
