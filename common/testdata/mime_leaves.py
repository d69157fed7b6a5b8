# Prints the leaf parts of each mail file named on the command line, as
# Python's email package reads them, one line per part:
#   file TAB index TAB type TAB charset TAB filename TAB size TAB hash
# The hash is FNV-1a (64 bits) of the decoded bytes, in hex; message/*
# parts show "-" for size and hash.  Quoted-printable text is compared
# without blanks at its line ends: RFC 2045 has decoders drop them, which
# Python's binascii does not.  Multiparts are walked into, message/*
# parts are not.
import email
import email.header
import sys


def fnv1a(data):
    h = 0xcbf29ce484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001b3) & 0xffffffffffffffff
    return '%016x' % h


def leaves(part, out):
    if part.get_content_maintype() == 'multipart' and part.is_multipart():
        for p in part.get_payload():
            leaves(p, out)
    else:
        out.append(part)


def filename(part):
    name = part.get_filename()
    if name is None:
        return ''
    try:
        name = str(email.header.make_header(email.header.decode_header(name)))
    except Exception:
        pass
    return name.strip().replace('\t', ' ').replace('\n', ' ')


for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        msg = email.message_from_binary_file(f)
    parts = []
    leaves(msg, parts)
    for i, p in enumerate(parts):
        if p.get_content_maintype() == 'message':
            size, digest = '-', '-'
        else:
            data = p.get_payload(decode=True) or b''
            cte = str(p.get('content-transfer-encoding', '')).strip().lower()
            if cte == 'quoted-printable':
                data = b'\n'.join(l.rstrip(b' \t') for l in data.split(b'\n'))
            size, digest = str(len(data)), fnv1a(data)
        print('\t'.join([path.rsplit('/', 1)[-1], str(i), p.get_content_type(),
                         p.get_content_charset() or '', filename(p), size,
                         digest]))
