#! rnews 305
Path: bbs
Newsgroups: comp.a
Subject: GrÅ·e
Message-ID: <2026Dec13.e81d4@bbs>
From: jrg.mller@bbs (Jrg Mller)
Date: Sat, 6 Mar 93 09:00:00 GMT
Organization: CafÇ
Lines: 5

Gre, das Buch kostet 5.

 soft
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
xxxxxxxxxxxxxxxxxxxxx
