#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets to fuzz/corpus/<family>/.

Every seed is a small, well-formed file of one format, so that the fuzzers start
from inputs that get past the signatures and reach the readers' size and offset
handling. The image families prefix each file with one selector byte: its value
modulo the number of extensions of the family picks the file name extension the
target uses (see the extension lists in fuzz/*_fuzz.cpp); the TIFF/EXIF family
also takes the EXIF reader's options from the upper bits of that byte.

Inputs a fuzzer found are kept beside the seeds as fuzz/corpus/<family>/found_<what>
and survive a new run of this script.

Run again after changing it:  python3 tools/gen_fuzz_corpus.py
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")


def be16(v): return struct.pack(">H", v & 0xFFFF)
def be32(v): return struct.pack(">I", v & 0xFFFFFFFF)
def be64(v): return struct.pack(">Q", v)
def le16(v): return struct.pack("<H", v & 0xFFFF)
def le32(v): return struct.pack("<I", v & 0xFFFFFFFF)


def box(kind, body=b""):
    return be32(8 + len(body)) + kind + body


def full_box(kind, version, flags, body=b""):
    return box(kind, bytes([version]) + flags.to_bytes(3, "big") + body)


# --- raster ------------------------------------------------------------------

RASTER = ["jpg", "png", "mng", "jng", "bmp", "gif", "ico", "cur", "psd", "tga", "webp", "dat"]


def png_chunk(kind, data):
    return be32(len(data)) + kind + data + be32(0)


PNG_SIG = b"\x89PNG\r\n\x1a\n"


def png(w, h, depth=8, ctype=6, phys=True):
    out = PNG_SIG + png_chunk(b"IHDR", be32(w) + be32(h) + bytes([depth, ctype, 0, 0, 0]))
    if phys:
        out += png_chunk(b"pHYs", be32(2835) + be32(2835) + b"\x01")
    return out + png_chunk(b"IDAT", bytes(6)) + png_chunk(b"IEND", b"")


def tiff_le_ifd(entries, next_offset=0):
    """Little-endian directory: entries are (tag, type, count, value-field bytes)."""
    out = le16(len(entries))
    for tag, typ, count, field in entries:
        out += le16(tag) + le16(typ) + le32(count) + field.ljust(4, b"\0")
    return out + le32(next_offset)


def exif_block_le():
    # TIFF header, IFD0 at 8 with five entries (8 + 2 + 5*12 + 4 = 74), data behind it.
    make = b"Canon\0"
    data_at = 74
    entries = [
        (271, 2, len(make), le32(data_at)),
        (282, 5, 1, le32(data_at + 6)),
        (283, 5, 1, le32(data_at + 14)),
        (296, 3, 1, le16(2)),
        (34665, 4, 1, le32(0)),
    ]
    tiff = b"II*\0" + le32(8) + tiff_le_ifd(entries)
    tiff += make + le32(300) + le32(1) + le32(300) + le32(1)
    return b"Exif\0\0" + tiff


def jpeg(with_exif=True):
    out = b"\xff\xd8"
    out += b"\xff\xe0" + be16(16) + b"JFIF\0\x01\x01\x01" + be16(96) + be16(96) + b"\0\0"
    if with_exif:
        ex = exif_block_le()
        out += b"\xff\xe1" + be16(2 + len(ex)) + ex
    out += b"\xff\xdb" + be16(4) + b"\0\0"
    out += b"\xff\xc0" + be16(17) + b"\x08" + be16(48) + be16(64) + b"\x03" + bytes(9)
    return out + bytes(16) + b"\xff\xd9"


def bmp(header_size=40):
    info = le32(header_size) + le32(5) + le32(0xFFFFFFFD) + le16(1) + le16(24) + le32(0) + le32(48)
    info += le32(2835) + le32(3780) + le32(0) + le32(0)
    if header_size > 40:
        info += bytes(16) + b"BGRs" + bytes(header_size - 40 - 20)
    pixels = bytes(48)
    head = b"BM" + le32(14 + len(info) + len(pixels)) + le32(0) + le32(14 + len(info))
    return head + info + pixels


def gif():
    out = b"GIF89a" + le16(10) + le16(6) + b"\x81\x00\x00" + bytes(12)
    frame = b"\x2c" + le16(0) + le16(0) + le16(10) + le16(6) + b"\x00" + b"\x02\x02\x44\x01\x00"
    return out + frame + b"\x21\xf9\x04\x00\x0a\x00\x00\x00" + frame + b"\x3b"


def icon(kind):
    bih = le32(40) + le32(16) + le32(32) + le16(1) + le16(32) + bytes(24)
    pngimg = PNG_SIG + png_chunk(b"IHDR", be32(48) + be32(48) + b"\x08\x06\0\0\0")
    off1 = 6 + 2 * 16
    off2 = off1 + len(bih)
    e1 = bytes([16, 16, 0, 0]) + le16(1) + le16(32) + le32(len(bih)) + le32(off1)
    e2 = bytes([48, 48, 0, 0]) + le16(1) + le16(32) + le32(len(pngimg)) + le32(off2)
    return b"\0\0" + le16(kind) + le16(2) + e1 + e2 + bih + pngimg


def psd():
    return b"8BPS" + be16(1) + bytes(6) + be16(3) + be32(20) + be32(30) + be16(8) + be16(3) + be32(0) * 3


def tga():
    return bytes([0, 0, 2]) + bytes(5) + le16(0) + le16(0) + le16(7) + le16(3) + b"\x18\x20" + bytes(63)


def webp(kind):
    if kind == b"VP8X":
        body = b"\x10\0\0\0" + (99).to_bytes(3, "little") + (49).to_bytes(3, "little")
    elif kind == b"VP8L":
        v = (63) | (31 << 14)
        body = b"\x2f" + le32(v) + bytes(7)
    else:
        body = bytes(3) + b"\x9d\x01\x2a" + le16(320) + le16(240) + bytes(4)
    chunk = kind + le32(len(body)) + body
    if kind == b"VP8X":
        chunk += b"ALPH" + le32(2) + b"\0\0"
    return b"RIFF" + le32(4 + len(chunk)) + b"WEBP" + chunk


def raster():
    sel = {e: bytes([i]) for i, e in enumerate(RASTER)}
    return {
        "jpeg_jfif_exif": sel["jpg"] + jpeg(),
        "jpeg_plain_by_content": sel["dat"] + jpeg(False),
        "png_phys": sel["png"] + png(7, 5),
        "png_named_jpg": sel["jpg"] + png(3, 9, 16, 2, False),
        "mng": sel["mng"] + b"\x8aMNG\r\n\x1a\n" + png_chunk(b"MHDR", be32(40) + be32(30) + be32(1) + be32(2) + be32(3) + be32(0) + be32(1)),
        "jng": sel["jng"] + b"\x8bJNG\r\n\x1a\n" + png_chunk(b"JHDR", be32(12) + be32(8) + b"\x0a\x08\x08\x00\x00\x00\x00\x00"),
        "bmp_v3": sel["bmp"] + bmp(40),
        "bmp_v5_by_content": sel["dat"] + bmp(124),
        "gif_two_frames": sel["gif"] + gif(),
        "ico_bmp_and_png": sel["ico"] + icon(1),
        "cur": sel["cur"] + icon(2),
        "psd": sel["psd"] + psd(),
        "tga": sel["tga"] + tga(),
        "webp_vp8x": sel["webp"] + webp(b"VP8X"),
        "webp_vp8l": sel["webp"] + webp(b"VP8L"),
        "webp_vp8_by_content": sel["dat"] + webp(b"VP8 "),
    }


# --- TIFF and EXIF -----------------------------------------------------------

TIFF = ["tif", "dng", "cr2", "dat"]
SKIP_EXIF, SKIP_TIFF, SWAP, ABSOLUTE, ALL_IFDS, BASE3 = 0x04, 0x08, 0x10, 0x20, 0x40, 0x80


def tiff(big):
    p16 = (lambda v: struct.pack(">H", v)) if big else le16
    p32 = (lambda v: struct.pack(">I", v)) if big else le32

    def ifd(entries, nxt):
        out = p16(len(entries))
        for tag, typ, count, field in entries:
            out += p16(tag) + p16(typ) + p32(count) + field.ljust(4, b"\0")
        return out + p32(nxt)

    # Layout: header 8, IFD0 at 8 (9 entries: 2 + 108 + 4 = 114 -> ends 122),
    # data at 122 (bits 6, xres 8, yres 8 -> 144), sub-IFD at 144 (2 entries, 30 -> 174),
    # IFD1 at 174 (1 entry, 18 -> 192), strip at 192.
    ifd0 = ifd([
        (256, 3, 1, p16(33)),
        (257, 4, 1, p32(17)),
        (258, 3, 3, p32(122)),
        (262, 3, 1, p16(2)),
        (282, 5, 1, p32(128)),
        (283, 5, 1, p32(136)),
        (296, 3, 1, p16(2)),
        (330, 4, 1, p32(144)),
        (305, 2, 4, b"Lx\0\0"),
    ], 174)
    data = p16(8) * 3 + p32(300) + p32(1) + p32(200) + p32(2)
    sub = ifd([(256, 4, 1, p32(64)), (257, 4, 1, p32(48))], 0)
    ifd1 = ifd([(256, 3, 1, p16(8))], 0)
    head = (b"MM\0*" if big else b"II*\0") + p32(8)
    out = head + ifd0 + data + sub + ifd1 + bytes(8)
    assert len(head + ifd0) == 122 and len(head + ifd0 + data) == 144
    assert len(head + ifd0 + data + sub) == 174
    return out


def exif_be():
    make = b"NIKON CORP\0"
    entries = [(271, 2, len(make), 38), (282, 5, 1, 49), (274, 3, 1, 6 << 16)]
    out = struct.pack(">H", len(entries))
    for tag, typ, count, val in entries:
        out += struct.pack(">HHII", tag, typ, count, val)
    body = b"MM\0*" + struct.pack(">I", 8) + out + struct.pack(">I", 0)
    body = body.ljust(38, b"\0") + make + struct.pack(">II", 72, 1)
    return b"Exif\0\0" + body


def tiff_exif():
    t = {e: i for i, e in enumerate(TIFF)}
    le, big = tiff(False), tiff(True)
    return {
        "tiff_le": bytes([t["tif"] | SKIP_EXIF | ALL_IFDS]) + le,
        "tiff_be": bytes([t["tif"] | SKIP_EXIF | ALL_IFDS]) + big,
        "dng_first_ifd": bytes([t["dng"] | SKIP_EXIF]) + le,
        "tiff_by_content_absolute": bytes([t["dat"] | SKIP_EXIF | ABSOLUTE | ALL_IFDS]) + big,
        "cr2_no_tiff_header": bytes([t["cr2"] | SKIP_EXIF | SKIP_TIFF]) + le[8:],
        "cr2_no_tiff_header_be": bytes([t["cr2"] | SKIP_EXIF | SKIP_TIFF | SWAP]) + big[8:],
        "exif_le": bytes([t["dat"]]) + exif_block_le(),
        "exif_le_all_ifds": bytes([t["dat"] | ALL_IFDS]) + exif_block_le(),
        "exif_be_at_3": bytes([t["dat"] | BASE3]) + b"\xff\xe1\x00" + exif_be(),
    }


# --- box- and element-structured images --------------------------------------

BOXED = ["jp2", "j2k", "jpx", "jpm", "jxl", "heif", "heic", "avif", "cr3", "icns", "dat"]
JP2_SIG = be32(12) + b"jP  \r\n\x87\n"


def jp2(brand):
    ihdr = box(b"ihdr", be32(30) + be32(40) + be16(3) + b"\x07\x07\x00\x00")
    colr = box(b"colr", b"\x01\x00\x00" + be32(16))
    resc = box(b"resc", be16(72) + be16(1) + be16(72) + be16(1) + b"\x00\x00")
    res = box(b"res ", resc)
    out = JP2_SIG + box(b"ftyp", brand + be32(0) + brand)
    out += box(b"jp2h", ihdr + colr + res)
    return out + box(b"jp2c", b"\xff\x4f\xff\x51" + bytes(8))


def jpm():
    phdr = box(b"phdr", be16(0) + be32(50) + be32(60) + be16(0) + bytes(2))
    out = JP2_SIG + box(b"ftyp", b"jpm " + be32(0) + b"jpm ")
    out += box(b"mhdr", be32(2) + box(b"ihdr", be32(10) + be32(20) + be16(1) + b"\x07\x07\0\0"))
    return out + box(b"page", phdr)


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n):
            self.bits.append((value >> i) & 1)

    def bytes(self):
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            out.append(sum(b << k for k, b in enumerate(self.bits[i:i + 8])))
        return bytes(out)


def jxl_codestream(w, h):
    bits = Bits()
    if w % 8 == 0 and h % 8 == 0 and w <= 256 and h <= 256 and w == h:
        bits.put(1, 1)           # small: sizes in multiples of 8
        bits.put(h // 8 - 1, 5)
        bits.put(1, 3)           # ratio 1:1
    else:
        bits.put(0, 1)
        bits.put(1, 2)           # height: 1 + 13 bits
        bits.put(h - 1, 13)
        bits.put(0, 3)           # explicit width
        bits.put(1, 2)
        bits.put(w - 1, 13)
    bits.put(1, 1)               # image metadata: all default
    bits.put(0, 16)
    return b"\xff\x0a" + bits.bytes() + bytes(12)


def jxl_container(w, h):
    sig = be32(12) + b"JXL \r\n\x87\n"
    return sig + box(b"ftyp", b"jxl " + be32(0) + b"jxl ") + box(b"jxll", b"\x05") + box(b"jxlc", jxl_codestream(w, h))


def heif(brand, extents=((4032, 3024), (512, 384)), depth=(8, 8, 8)):
    hdlr = full_box(b"hdlr", 0, 0, be32(0) + b"pict" + bytes(12) + b"\0")
    props = b"".join(full_box(b"ispe", 0, 0, be32(w) + be32(h)) for w, h in extents)
    props += full_box(b"pixi", 0, 0, bytes([len(depth)]) + bytes(depth))
    iprp = box(b"iprp", box(b"ipco", props) + box(b"ipma", bytes(12)))
    meta = full_box(b"meta", 0, 0, hdlr + full_box(b"pitm", 0, 0, be16(1)) + iprp)
    return box(b"ftyp", brand + be32(0) + b"mif1" + brand) + meta + box(b"mdat", bytes(8))


def tkhd(version, w, h, volume=0, rotate=False):
    if version == 1:
        body = bytearray(92)
        body[44:46] = be16(volume)
        body[84:86] = be16(w)
        body[88:90] = be16(h)
        if rotate:
            body[61] = 1
    else:
        body = bytearray(80)
        body[32:34] = be16(volume)
        body[72:74] = be16(w)
        body[76:78] = be16(h)
        if rotate:
            body[49] = 1
    return full_box(b"tkhd", version, 7, bytes(body))


def mvhd(version, timescale, duration):
    if version == 1:
        body = bytearray(96)
        body[16:20] = be32(timescale)
        body[20:28] = be64(duration)
    else:
        body = bytearray(96)
        body[8:12] = be32(timescale)
        body[12:16] = be32(duration)
    return full_box(b"mvhd", version, 0, bytes(body))


def stbl(entry, count):
    stsd = full_box(b"stsd", 0, 0, be32(1) + entry)
    stsz = full_box(b"stsz", 0, 0, be32(0) + be32(count) + bytes(4))
    return box(b"stbl", stsd + stsz)


def trak(head, entry, count):
    return box(b"trak", head + box(b"mdia", box(b"minf", stbl(entry, count))))


def cr3():
    craw = bytearray(82)
    craw[24:26] = be16(6000)
    craw[26:28] = be16(4000)
    craw[28:30] = be16(72)
    craw[32:34] = be16(72)
    craw[74:76] = be16(14)
    entry = box(b"CRAW", bytes(craw))
    moov = box(b"moov", mvhd(0, 1000, 0) + trak(tkhd(0, 6000, 4000), entry, 1))
    return box(b"ftyp", b"crx " + be32(1) + b"crx isom") + moov + box(b"mdat", bytes(8))


def icns(toc):
    png_hdr = PNG_SIG + png_chunk(b"IHDR", be32(128) + be32(128) + b"\x08\x06\0\0\0") + bytes(8)
    elems = [(b"is32", bytes(40)), (b"s8mk", bytes(16)), (b"ic07", png_hdr)]
    body = b"".join(kind + be32(8 + len(data)) + data for kind, data in elems)
    if toc:
        entries = b"".join(kind + be32(8 + len(data)) for kind, data in elems)
        body = b"TOC " + be32(8 + len(entries)) + entries + body
    return b"icns" + be32(8 + len(body)) + body


def boxed():
    s = {e: bytes([i]) for i, e in enumerate(BOXED)}
    return {
        "jp2": s["jp2"] + jp2(b"jp2 "),
        "jpx_by_content": s["dat"] + jp2(b"jpx "),
        "j2k": s["j2k"] + jp2(b"jp2 "),
        "jpm_pages": s["jpm"] + jpm(),
        "jxl_codestream_small": s["jxl"] + jxl_codestream(64, 64),
        "jxl_codestream_explicit": s["jxl"] + jxl_codestream(300, 200),
        "jxl_container_by_content": s["dat"] + jxl_container(120, 90),
        "heic_mif1": s["heic"] + heif(b"mif1"),
        "heif_heic": s["heif"] + heif(b"heic"),
        "avif_by_content": s["dat"] + heif(b"avif", ((640, 480),), (10, 10, 10)),
        "avif": s["avif"] + heif(b"avif", ((64, 64),), (8,)),
        "cr3": s["cr3"] + cr3(),
        "icns_plain": s["icns"] + icns(False),
        "icns_toc_by_content": s["dat"] + icns(True),
    }


# --- text images ---------------------------------------------------------------

TEXT = ["pbm", "pgm", "ppm", "pnm", "pam", "pfm", "xbm", "xpm", "dat"]


def text_image():
    s = {e: bytes([i]) for i, e in enumerate(TEXT)}
    pam = b"P7\nWIDTH 4\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n" + bytes(24)
    xbm = b"#define img_width 8\n#define img_height 2\nstatic unsigned char img_bits[] = {\n 0x00, 0xff };\n"
    xpm3 = (b"/* XPM */\nstatic char *x[] = {\n\"4 2 3 1\",\n\". c None\",\n\"# c #000000\",\n"
            b"\"+ c #FF0000\",\n\".#+.\",\n\"#..#\"};\n")
    xpm2 = b"! XPM2\n4 2 2 1\n. c #FFFFFF\n# c #000000\n.##.\n#..#\n"
    xface = (b"#define XFACE_format 1\n#define XFACE_width 48\n#define XFACE_height 48\n"
             b"#define XFACE_ncolors 2\nstatic char *XFACE_colors[] = {\n\"a\", \"#ffffff\",\n\"b\", \"#000000\"\n};\n")
    return {
        "pbm_ascii_comment": s["pbm"] + b"P1\n# made by hand\n3 2\n0 1 0\n1 0 1\n",
        "pgm_binary": s["pgm"] + b"P5 5 3 65535\n" + bytes(30),
        "ppm_binary": s["ppm"] + b"P6\n4 4\n255\n" + bytes(48),
        "pnm_ascii_rgb": s["pnm"] + b"P3\n2 1\n15\n0 0 0 15 15 15\n",
        "pam": s["pam"] + pam,
        "pfm_colour": s["pfm"] + b"PF\n2 2\n-1.0\n" + bytes(48),
        "pfm_grey_by_content": s["dat"] + b"Pf\n3 1\n1.0\n" + bytes(12),
        "xbm": s["xbm"] + xbm,
        "xpm3": s["xpm"] + xpm3,
        "xpm2_by_content": s["dat"] + xpm2,
        "xpm_xface": s["xpm"] + xface,
    }


# --- ISO base media --------------------------------------------------------------

def ilst_item(kind, dtype, value):
    data = be32(16 + len(value)) + b"data" + be32(dtype) + be32(0) + value
    return be32(8 + len(data)) + kind + data


def m4a():
    entry = box(b"mp4a", bytes(6) + be16(1) + bytes(8) + be16(2) + be16(16) + bytes(4) + be16(44100) + be16(0))
    hdlr = full_box(b"hdlr", 0, 0, be32(0) + b"mdirappl" + bytes(9))
    items = ilst_item(b"\xa9nam", 1, b"Song") + ilst_item(b"\xa9ART", 1, b"Band")
    items += ilst_item(b"trkn", 0, be16(0) + be16(3) + be16(12) + be16(0))
    items += ilst_item(b"gnre", 0, be16(18)) + ilst_item(b"\xa9day", 1, b"1999")
    meta = full_box(b"meta", 0, 0, hdlr + box(b"ilst", items))
    moov = box(b"moov", mvhd(0, 44100, 11025000) + trak(tkhd(0, 0, 0, 0x0100), entry, 430) + box(b"udta", meta))
    return box(b"ftyp", b"M4A " + be32(0) + b"M4A mp42isom") + moov + box(b"mdat", bytes(32))


def mp4_video():
    avc1 = bytearray(78)
    avc1[24:26] = be16(1920)
    avc1[26:28] = be16(1080)
    entry = box(b"avc1", bytes(avc1))
    moov = box(b"moov", mvhd(1, 600, 18000) + trak(tkhd(1, 1920, 1080, 0, True), entry, 750))
    mdat = be32(1) + b"mdat" + be64(16 + 24) + bytes(24)
    return box(b"ftyp", b"isom" + be32(0x200) + b"isomiso2avc1mp41") + moov + mdat


def mp4():
    return {
        "m4a_tags": b"\0" + m4a(),
        "mp4_rotated_video": b"\0" + mp4_video(),
        "heic_still": b"\0" + heif(b"heic"),
        "cr3_tracks": b"\0" + cr3(),
        "m4a_no_metadata": b"\x01" + m4a(),
    }


# --- regular expressions -----------------------------------------------------
# First byte: modifiers (low six bits) and whole-character matching (0x40); then
# the pattern, a NUL and the subject.

def regex():
    return {
        "alternation": b"\x00(a|b)+c\x00aabbc abc",
        "backref": b"\x01(\\w+)\\s\\1\x00hello hello world",
        "classes": b"\x02[^\\d\\s]{2,5}\\b\x00ab 12 cde",
        "anchors": b"\x03^x.*$\x00xyz\r\nxq",
        "utf8": b"\x40\xc3\xa4+.\x00\xc3\xa4\xc3\xa4b",
        "lazy": b"\x04a.*?b|[a-]{1,}?\x00aaab-b",
    }


# --- audio files (APE tags, WavPack, Monkey's Audio, WAV)

def ape_item(key, value, kind=0):
    return le32(len(value)) + le32(kind << 1) + key + b"\0" + value


def ape_tag(items, version=2000):
    body = b"".join(items)
    return body + b"APETAGEX" + le32(version) + le32(len(body) + 32) + le32(len(items)) + le32(0) + bytes(8)


def ape_items():
    return [ape_item(b"Title", b"T\xc3\xa4tel"), ape_item(b"Artist", b"Someone"),
            ape_item(b"Genre", b"Rock\0\0"), ape_item(b"Cover", bytes(20), 1), ape_item(b"Link", b"x", 2)]


def ape():
    id3v1 = b"TAG" + b" " * 125
    return {"v2": b"\x05" + b"a" * 40 + ape_tag(ape_items()),
            "v1_id3v1": b"\x00" + b"a" * 10 + ape_tag(ape_items(), 1000) + id3v1,
            "empty": b"\x00" + ape_tag([])}


def riff_chunk(kind, data):
    return kind + le32(len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_wave(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + le32(len(body)) + body


def fmt_chunk(channels, rate, bits=16):
    align = channels * bits // 8
    return riff_chunk(b"fmt ", le16(1) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits))


def wv4_block(total, samples, flags, body=b""):
    return (b"wvpk" + le32(24 + len(body)) + le16(0x410) + bytes(2) + le32(total) + le32(0) + le32(samples)
            + le32(flags) + le32(0) + body)


def wavpack():
    cfg = b"\x65\x02\x08\x00"
    chain = (wv4_block(0xFFFFFFFF, 100, (9 << 23) | 1, cfg + bytes(20)) + wv4_block(0xFFFFFFFF, 50, 9 << 23, bytes(8))
             + wv4_block(0xFFFFFFFF, 10, 9 << 23))
    wv3 = (b"wvpk" + le32(1000) + le16(3) + le16(0) + le16(0x10) + le16(0) + le32(44100) + bytes(16))
    riff3 = riff_wave([fmt_chunk(2, 44100), riff_chunk(b"data", wv3 + bytes(30))])
    tag = ape_tag(ape_items()[:2])
    return {"v4_stereo": wv4_block(8000, 8000, (5 << 23) | 1, cfg + bytes(60)) + tag,
            "v4_chain": chain + tag, "v3_riff": riff3 + tag}


def monkey():
    desc = (b"MAC " + le16(3990) + le16(0) + le32(52) + le32(24) + bytes(16) + bytes(16))
    head = le16(2000) + le16(0) + le32(73728) + le32(1000) + le32(3) + le16(16) + le16(2) + le32(44100)
    old = (b"MAC " + le16(3970) + le16(3000) + le16(4 | 16) + le16(2) + le32(44100) + le32(44) + le32(0) + le32(2)
           + le32(500) + le32(12345))
    tag = ape_tag(ape_items()[:2])
    return {"v399": desc + head + bytes(40) + tag, "v397": old + bytes(40) + tag}


def wav():
    info = riff_chunk(b"LIST", b"INFO" + riff_chunk(b"INAM", b"Title\0") + riff_chunk(b"IART", b"Art\0")
                      + riff_chunk(b"ICRD", b"1999\0"))
    return {"info": riff_wave([fmt_chunk(2, 8000), info, riff_chunk(b"data", bytes(64))]),
            "bext_odd": riff_wave([fmt_chunk(1, 8000), riff_chunk(b"bext", bytes(33)), riff_chunk(b"data", bytes(41))]),
            "data_first": riff_wave([riff_chunk(b"data", bytes(16)), fmt_chunk(1, 11025, 8)])}



def syncsafe(v):
    return bytes([(v >> 21) & 0x7F, (v >> 14) & 0x7F, (v >> 7) & 0x7F, v & 0x7F])


def id3v2(version, frames, padding=0):
    body = b"".join(frames)
    return b"ID3" + bytes([version, 0, 0]) + syncsafe(len(body) + padding) + body + bytes(padding)


def id3_frame(version, fid, data):
    if version == 2:
        return fid + struct.pack(">I", len(data))[1:] + data
    size = syncsafe(len(data)) if version == 4 else be32(len(data))
    return fid + size + bytes(2) + data


def mpeg_frame(b1, b2, b3, length, body=b""):
    return (bytes([0xFF, b1, b2, b3]) + body + bytes(length))[:length]


def mp3():
    f = mpeg_frame(0xFB, 0x14, 0x40, 96)  # MPEG-1 Layer III 32 kbit/s 48000 Hz
    xing = mpeg_frame(0xFB, 0x14, 0x00, 96, bytes(32) + b"Xing" + be32(1) + be32(1000))
    v1 = b"TAG" + b"Title".ljust(30, b"\0") + b"Artist".ljust(30, b"\0") + b"Album".ljust(30, b"\0") + b"1999" \
        + b"c".ljust(28, b"\0") + b"\0\x07\x11"
    v23 = id3v2(3, [id3_frame(3, b"TIT2", b"\x01\xff\xfeA\0B\0"), id3_frame(3, b"TCON", b"\x00(17)"),
                    id3_frame(3, b"COMM", b"\x00eng\x00text")], 20)
    v22 = id3v2(2, [id3_frame(2, b"TT2", b"\x00Old"), id3_frame(2, b"COM", b"\x00engd\x00c")])
    v24 = id3v2(4, [id3_frame(4, b"TDRC", b"\x032004")])
    mono2 = mpeg_frame(0xF3, 0x10, 0xC0, 26)  # MPEG-2 Layer III 8 kbit/s 22050 Hz
    mpeg25 = mpeg_frame(0xE3, 0x18, 0x00, 72, bytes(17) + b"Xing" + be32(1) + be32(5))  # 8 kbit/s 8000 Hz
    return {"cbr_v23_v1": v23 + f + f + f[:60] + v1, "xing": xing + f + f, "v22": v22 + mono2 * 3,
            "v24": v24 + b"junk\xff\xfb" + mono2 * 3, "mpeg25_xing": mpeg25 * 3}


def flac_streaminfo(rate, channels, bits, samples):
    si = bytearray(34)
    si[10] = rate >> 12
    si[11] = (rate >> 4) & 0xFF
    si[12] = ((rate & 0xF) << 4) | ((channels - 1) << 1) | ((bits - 1) >> 4)
    si[13] = ((bits - 1) & 0xF) << 4
    si[14:18] = be32(samples)
    return bytes(si)


def flac_block(kind, data, last=False):
    return bytes([kind | (0x80 if last else 0)]) + struct.pack(">I", len(data))[1:] + data


def vorbis_comments(entries):
    r = le32(4) + b"test" + le32(len(entries))
    for e in entries:
        r += le32(len(e)) + e
    return r


def ogg_page(data, seq):
    lacing = bytes([255] * (len(data) // 255) + [len(data) % 255])
    return b"OggS\0" + bytes([2 if seq == 0 else 0]) + bytes(8) + le32(1) + le32(seq) + le32(0) \
        + bytes([len(lacing)]) + lacing + data


def flac():
    si = flac_block(0, flac_streaminfo(44100, 2, 16, 441000))
    comments = flac_block(4, vorbis_comments([b"TITLE=t", b"artist=a", b"x"]))
    native = b"fLaC" + si + flac_block(6, bytes(20)) + comments + flac_block(1, bytes(16), True) + bytes(40)
    mapping = b"\x7fFLAC\x01\x00\x00\x01fLaC" + si
    last = flac_block(4, vorbis_comments([b"TITLE=Across", b"ALBUM=" + b"z" * 100]), True)
    ogg = ogg_page(mapping, 0) + ogg_page(last[:60], 1) + ogg_page(last[60:], 2) + ogg_page(bytes(30), 3)
    return {"native": native, "ogg": ogg, "id3_native": id3v2(3, [], 10) + native[:120]}

# --- file filters ------------------------------------------------------------
# First byte: flags (1 expressions, 2 match case, 4 match all, 8 general list only,
# 16 set the file types, 32 clear before adding); then NUL-separated fields: current
# extensions, general extensions, black list, file types, name filter, file names.

def filefilter():
    return {
        "plain": b"\x00jpg; .PNG, tar.gz\x00\x00\x00report/-x\x00notes.txt\x00report.pdf\x00JPG",
        "regex": b"\x01-exe,dll\x00\x00\x00\x00\\d/[/(a+)+\\1c$\x00file7.txt\x00"
                 + b"a" * 30 + b"c!\x00EXE",
        "masks": b"\x17png,m?3\x00JP*,png,mp3\x00b*\x00image,audio,,foo\x00n?tes*\x00"
                 b"n\xc3\xb6tes.txt\x00M\xc3\x843\x00caf\xe9\x00",
        "inverse": "\x1e\x00\x00\x00all\x00-straße//é/\x00STRASSE\x00café.TXT\x00a\\b.txt\x00".encode(),
    }


# --- INI documents and settings files --------------------------------------------

def ini():
    return {
        "sections": b"# comment\r\n[Main]\r\nName=Lexavo\r\nCount=-12\r\n\r\n[Main]\r\nFlag=1\r\n",
        "escapes": b"[S]\nMemo=a\\nb\\\\c\\t\nT|0|0=x\nT|0|1=y\nT|1|0=z\n; not a comment\n",
        "numbers": b"[N]\na=--5\nb=+-20\nc=2147483648\nd=0x1F\ne= 7 \nf=-0\n",
        "odd_lines": b"\xef\xbb\xbf[\n=\n[]\nkey\n==\n[x]]\nk=v=w\r\r\n",
    }


def settings():
    body = (b"[creator]\r\nupper=1\r\nseparator= - \r\ncount=12\r\npercent=2,5\r\n"
            b"writing=uppercase\r\ncodepage=1252\r\nmemo=line1\\r\\nline2\r\n")
    return {
        "all_items": body,
        "signs": b"[creator]\ncount=--5\npercent=+-20\nupper=2\nwriting=7\ncodepage=-1\n",
        "utf16": b"\xff\xfe" + "[creator]\r\ncount=3\r\n".encode("utf-16-le"),
    }


# --- text files: first byte picks the encoding and the detection limit -----------

def textfile():
    return {
        "utf8_bom": b"\x00\xef\xbb\xbfH\xc3\xa4llo\r\nWelt",
        "utf16le": b"\x13\xff\xfe" + "Gr\u00fc\u00dfe\n\u20ac".encode("utf-16-le"),
        "utf16be_nobom": b"\x24" + "plain text".encode("utf-16-be"),
        "utf32": b"\x35\xff\xfe\x00\x00" + "ab\U0001F600".encode("utf-32-le"),
        "utf7": b"\x46Hi +AOQA9gD8- and +2D3eAA- +-",
        "latin1": b"\x57caf\xe9 na\xefve \x80\x9d",
        "cut_utf8": b"\x02\x5b\xf7\x00\x41\xe2\x82",
    }


# --- delimited text: first byte picks guessed parts, separator and quote ----------

def csv():
    return {
        "semicolon": b"\x07a;b;c\r\n1;\"x;y\";3\r\n",
        "tabs_quoted": b"\x17\"a\"\t\"b\"\"c\"\n\"multi\nline\"\tz\n",
        "unbalanced": b"\x27\"open,field\nnext,\"\",,\n",
        "single_quote": b"\x63'a'|'b''c'|d\r",
        "empty_lines": b"\x00\r\n\r\n,\n,,\n",
    }


# --- spreadsheets: first byte picks the reader (0 CSV, 1 XLSX, 2 ODS) ------------

def zipped(entries):
    import io
    import zipfile
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return buf.getvalue()


def sheet():
    xlsx = zipped([
        ("xl/worksheets/sheet1.xml",
         b'<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2.5</v></c>'
         b'<c r="C1" t="inlineStr"><is><t>x&amp;y</t></is></c></row>'
         b'<row r="3"><c r="AA3" t="s"><v>1</v></c></row></sheetData></worksheet>'),
        ("xl/sharedStrings.xml", b"<sst><si><t>Hallo</t></si><si><r><t>W</t></r><r><t>elt</t></r></si></sst>"),
    ])
    ods = zipped([
        ("mimetype", b"application/vnd.oasis.opendocument.spreadsheet"),
        ("content.xml",
         b"<office:document-content><office:body><office:spreadsheet><table:table>"
         b"<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>"
         b'<table:table-cell table:number-columns-repeated="3" office:string-value="b"/></table:table-row>'
         b"<table:table-row><table:table-cell><text:p>x &lt; y</text:p></table:table-cell></table:table-row>"
         b"</table:table></office:spreadsheet></office:body></office:document-content>"),
    ])
    return {
        "csv": b"\x00a,b\r\n\"1,5\",2\r\n",
        "xlsx": b"\x01" + xlsx,
        "ods": b"\x02" + ods,
    }


# --- markup: first byte flags, then markup, NUL, selector -------------------------

def markup():
    return {
        "html": b'\x00<html><body><p class="a b" id=x>One<b>two</b></p><i y="az"></i><br/></body></html>'
                b'\x00p.a > b, #x ~ i[y*=z]',
        "unbalanced": b"\x01<a><b><c></a></b>text<!-- c --><![CDATA[<x>]]><?pi x?>\x00a b c",
        "xml_path": b'\x02<?xml version="1.0"?><r><s n="4"><t>v</t></s><s/></r>\x00r/s/t',
        "attributes": b"\x00<x a='1' b=\"2\" c d=e>&amp;</x>\x00[a=1]:empty, x[d~=e]",
    }


# --- counter: two option bytes, then (pattern NUL) text ---------------------------

def counter():
    return {
        "letters": b"\x01\x00Hallo Welt, \xc3\xa4\xc3\xb6\xc3\xbc \xc3\x9f",
        "words": b"\x00\x03The quick brown fox, the lazy dog.",
        "syllables": b"\x87\x00HALLO\xc2\xa0WELT Silbentrennung",
        "regex_groups": b"\x00\x50(\\w)(\\w)\x00abc def",
        "filter": b"\x03\x20^a\x00apple avocado banana",
        "positions": b"\x1a\x00ab ba\r\nab",
    }


# --- output names: first byte options (0-7 UI language, 8 keep subfolders, 16 lower-case
# extension, 32 keep disallowed characters, 64 negative file count); then NUL-ended fields:
# source, folder, name and extension patterns, replacement, base folder.

def outputname():
    return {
        "german": b"\x01/data/in/report.final.txt\x00%folder%\\%jjjj%-%mm%-%tt%\x00"
                  b"%name%_%date%_%time%\x00PNG\x00_\x00/data\x00",
        "keepsubdirs": b"\x08/data/in/sub/a.b.TXT\x00/out/%folder1%\x00../%abs0num%-%abs%\x00<keep>\x00/\x00/data/\x00",
        "dots": b"\x26C:\\a\\v1.2\\file\x00<preservar>\x00..\x00\x00\x00\x00",
        "spanish": b"\x04/x.TXT\x00%carpeta%\\nuevo\x00%%name%%unknown%<keep>\x00.WebP\x00-\x00\x00",
    }


# --- structure-aware families: the first six bytes are the repeat header of
# fuzz/FuzzPack.h (kind; repeat exponent; start and length of the repeated range, little
# endian), then the part's text, which the target packs into a valid document.

def packed(kind, text, exponent=0, start=0, length=0):
    return bytes([kind, exponent]) + le16(start) + le16(length) + text


def repeated(kind, head, part, tail, exponent):
    """The part, written 2^exponent times between head and tail."""
    return packed(kind, head + part + tail, exponent, len(head), len(part))


def officezip():
    # Kinds: 0 DOCX core.xml, 1 DOCX app.xml, 2 ODT meta.xml, 3 EPUB container.xml, 4 EPUB
    # package, 5 XLSX sharedStrings.xml, 6 XLSX sheet1.xml, 7 ODS content.xml, 8 web page.
    dc = b'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" ' \
         b'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/"'
    ods = b'<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' \
          b'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" ' \
          b'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>' \
          b'<table:table table:name="S">'
    return {
        "docx_core": packed(0, b'<?xml version="1.0"?><cp:coreProperties ' + dc + b'><dc:title>Title &amp; more'
                               b'</dc:title><dc:creator>A</dc:creator><cp:revision>3</cp:revision>'
                               b'<dcterms:created>2020-01-02T03:04:05Z</dcterms:created></cp:coreProperties>'),
        "docx_core_repeated": repeated(0, b'<?xml version="1.0"?><cp:coreProperties ' + dc + b'>',
                                       b'<dc:subject>s</dc:subject>', b'<dc:title>T</dc:title></cp:coreProperties>', 6),
        "docx_app": packed(1, b'<?xml version="1.0"?><Properties><Application>Writer</Application><Pages>2</Pages>'
                              b'<Words>10</Words><TotalTime>5</TotalTime></Properties>'),
        "odt_meta": packed(2, b'<?xml version="1.0"?><office:document-meta '
                              b'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                              b'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
                              b'xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta><dc:title>T</dc:title>'
                              b'<meta:document-statistic meta:page-count="2" meta:word-count="7"/>'
                              b'<meta:keyword>k</meta:keyword></office:meta></office:document-meta>'),
        "epub_container": packed(3, b'<?xml version="1.0"?><container version="1.0" '
                                    b'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
                                    b'<rootfile full-path="content.opf" media-type="application/oebps-package+xml"/>'
                                    b'</rootfiles></container>'),
        "epub_package": packed(4, b'<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf"><metadata '
                                  b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>T</dc:title>'
                                  b'<dc:language>de</dc:language><meta property="schema:numberOfPages">9</meta>'
                                  b'</metadata></package>'),
        "xlsx_strings": packed(5, b'<?xml version="1.0"?><sst count="2"><si><t>a &amp; b</t></si>'
                                  b'<si><r><t>x</t></r><r><t xml:space="preserve"> y</t></r></si></sst>'),
        "xlsx_strings_repeated": repeated(5, b'<sst>', b'<si/>', b'<si><t>last</t></si></sst>', 8),
        "xlsx_sheet": packed(6, b'<?xml version="1.0"?><worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>'
                                b'<c r="C1" t="inlineStr"><is><t>&lt;i&gt;</t></is></c><c r="D1"><v>2.5</v></c></row>'
                                b'</sheetData></worksheet>'),
        "ods_content": packed(7, ods + b'<table:table-row><table:table-cell office:value-type="string"><text:p>a &amp; b'
                                 b'</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2"/>'
                                 b'<table:table-cell><text:p>c</text:p></table:table-cell></table:table-row>'
                                 b'</table:table></office:spreadsheet></office:body></office:document-content>'),
        "html_page": packed(8, b'<!DOCTYPE html><html lang="en"><head><title>T &amp; &#x41;</title>'
                               b'<meta name="author" content="A"><meta name="keywords" content="k"></head>'
                               b'<body><p>x</p></body></html>'),
    }


def pdf_objects(version, bodies):
    """The header and the numbered objects; returns the bytes and each object's offset."""
    out = b"%PDF-" + version + b"\n%\xe2\xe3\xcf\xd3\n"
    offsets = {}
    for number, body in bodies:
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    return out, offsets


def pdfstream():
    # Kinds: 0 the XMP packet, 1 an object stream ("N First" line first), 2 the rows of the
    # cross-reference stream ("W1 W2 W3 Size" line first; kind 0x12 under the PNG predictor).
    pages = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
    page = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"
    _, at = pdf_objects(b"1.5", [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (2, pages), (3, page)])
    # The cross-reference stream itself, object 4, follows object 3.
    head, _ = pdf_objects(b"1.5", [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (2, pages), (3, page)])
    rows = b"\x00" + be32(0) + be16(65535)
    for n in (1, 2, 3):
        rows += b"\x01" + be32(at[n]) + be16(0)
    rows += b"\x01" + be32(len(head)) + be16(0)
    xmp = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
           b'<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
           b'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:pdf="http://ns.adobe.com/pdf/1.3/">'
           b'<dc:title><rdf:Alt><rdf:li xml:lang="x-default">T</rdf:li></rdf:Alt></dc:title>'
           b'<pdf:Producer>P</pdf:Producer></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>')
    info = b"<< /Title (Info title) /Author <FEFF0041> >>"
    catalog = b"<< /Type /Catalog /Pages 7 0 R >>"
    return {
        "xmp": packed(0, xmp),
        "xmp_repeated": repeated(0, xmp[:xmp.index(b"<pdf:Producer>")], b"<a/>",
                                 xmp[xmp.index(b"<pdf:Producer>"):], 8),
        "objstm": packed(1, b"1 4\n5 0 " + info),
        "objstm_three": packed(1, b"3 %d\n5 0 6 %d 7 %d " % (len(b"5 0 6 %d 7 %d " % (len(info) + 1, len(info) + len(catalog) + 2)),
                                                             len(info) + 1, len(info) + len(catalog) + 2)
                                 + info + b" " + catalog + b" " + pages),
        "xref": packed(2, b"1 4 2 5\n" + rows),
        "xref_predictor": packed(0x12, b"1 4 2 5\n" + rows),
        "xref_repeated": repeated(2, b"1 4 2 9999\n" + rows, b"\x01" + be32(at[1]) + be16(0), b"", 6),
    }


def main():
    families = {"raster": raster(), "tiff_exif": tiff_exif(), "box": boxed(),
                "text_image": text_image(), "mp4": mp4(), "regex": regex(),
                "ape": ape(), "wavpack": wavpack(), "monkey": monkey(), "wav": wav(),
                "mp3": mp3(), "flac": flac(), "filefilter": filefilter(), "ini": ini(),
                "settings": settings(), "textfile": textfile(), "csv": csv(), "sheet": sheet(),
                "markup": markup(), "counter": counter(), "outputname": outputname(),
                "officezip": officezip(), "pdfstream": pdfstream()}
    for family, seeds in families.items():
        folder = os.path.join(ROOT, family)
        # Inputs the fuzzers found ("found_*", kept as replay seeds) stay; the rest is made anew.
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            if not name.startswith("found_"):
                os.remove(os.path.join(folder, name))
        for name, data in seeds.items():
            assert len(data) <= 1000, (family, name, len(data))
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    print("seeds written to", os.path.normpath(ROOT))


if __name__ == "__main__":
    main()
