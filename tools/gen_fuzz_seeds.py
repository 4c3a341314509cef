#!/usr/bin/env python3
"""Writes the seed corpora and regression inputs of the fuzz harnesses
(fuzz/corpus/<harness>/, fuzz/regress/<harness>/). Inputs are small files
laid out by hand, so every byte is known; run again after changing one."""
import os
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FUZZ = os.path.join(ROOT, 'fuzz')


def put(kind, harness, name, data):
    d = os.path.join(FUZZ, kind, harness)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def copy(kind, harness, src):
    d = os.path.join(FUZZ, kind, harness)
    os.makedirs(d, exist_ok=True)
    shutil.copy(os.path.join(ROOT, src), os.path.join(d, os.path.basename(src)))


# ---- pictures ---------------------------------------------------------------
def bmp24(w, h, rows=None, declared_h=None, width_field=None, bits=24, off=54):
    stride = (w * bits + 31) // 32 * 4
    pixels = b''.join((rows[y] if rows else bytes(3 * w)).ljust(stride, b'\0') for y in range(h))
    header = struct.pack('<2sIHHI', b'BM', off + len(pixels), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, width_field if width_field is not None else w,
                       declared_h if declared_h is not None else h, 1, bits, 0, len(pixels), 3780, 3780, 0, 0)
    return header + info + pixels


def png(w, h, rgb=b'\xff\x00\x00'):
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    raw = b''.join(b'\0' + rgb * w for _ in range(h))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def gif_literal(pixels):
    """Image data of 3-bit code size: 4-bit literals with a clear code (8)
    before every six pixels and the end code (9), packed LSB first."""
    codes = []
    for i, p in enumerate(pixels):
        if i % 6 == 0:
            codes.append(8)
        codes.append(p)
    codes.append(9)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 4
        while nbits >= 8:
            out.append(bits & 0xff)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xff)
    blocks = bytearray([3])
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b'\0')


def gif(W, H, frames, loop=True):
    pal = bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255])
    out = b'GIF89a' + struct.pack('<HHBBB', W, H, 0xF2, 0, 0) + pal
    if loop:
        out += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for (x, y, w, h, disposal, trans, px) in frames:
        packed = (disposal << 2) | (1 if trans >= 0 else 0)
        out += b'\x21\xf9\x04' + bytes([packed]) + struct.pack('<H', 10) + bytes([max(trans, 0)]) + b'\0'
        out += b'\x2c' + struct.pack('<HHHHB', x, y, w, h, 0) + gif_literal(px)
    return out + b'\x3b'


def pictures():
    put('corpus', 'picture', 'red2x2.bmp', bmp24(2, 2, [b'\0\0\xff' * 2, b'\0\xff\0' * 2]))
    put('corpus', 'picture', 'bottomup1bit.bmp', bmp24(8, 1, [b'\xaa'], bits=1, off=62)[:54] + b'\0\0\0\0\xff\xff\xff\0' + b'\xaa\0\0\0')
    put('corpus', 'picture', 'blue3x1.png', png(3, 1, b'\x00\x00\xff'))
    put('corpus', 'picture', 'two.gif', gif(4, 2, [(0, 0, 4, 2, 1, -1, [1, 2, 3, 4, 5, 6, 7, 0])]))
    # A width of 2^31-1 with 65535 bits per pixel and a height of -2^31: the
    # row size times the row count needs more than 64 bits.
    hostile = bytearray(bmp24(1, 1))
    struct.pack_into('<i', hostile, 18, 0x7fffffff)
    struct.pack_into('<i', hostile, 22, -0x80000000)
    struct.pack_into('<H', hostile, 28, 0xffff)
    put('regress', 'picture', 'bmp-size-overflow.bmp', bytes(hostile))
    # A data offset beyond the end of the file.
    far = bytearray(bmp24(1, 1))
    struct.pack_into('<I', far, 10, 0xfffffff0)
    put('regress', 'picture', 'bmp-offset-beyond-end.bmp', bytes(far))


def gifs():
    put('corpus', 'gif', 'still.gif', gif(4, 2, [(0, 0, 4, 2, 0, -1, [1, 2, 3, 4, 5, 6, 7, 0])], loop=False))
    put('corpus', 'gif', 'anim-disposals.gif', gif(6, 4, [
        (0, 0, 6, 4, 1, -1, [1] * 24),
        (1, 1, 2, 2, 2, 0, [0, 2, 2, 0]),
        (2, 0, 3, 2, 3, 7, [3, 7, 3, 7, 3, 7]),
    ]))
    # 208 bytes declaring a 2053 x 6145 screen: each painted frame must cost
    # what the area shows, not the whole screen.
    frames = [(0, 0, 1, 1, 1, 0, [1]), (2052, 6144, 1, 1, 3, 0, [2]), (1000, 3000, 2, 2, 2, 0, [3, 0, 0, 3])]
    data = gif(2053, 6145, frames)
    put('regress', 'gif', 'huge-screen.gif', data)


# ---- text formats -----------------------------------------------------------
def texts():
    put('corpus', 'rtf', 'plain.rtf', r'{\rtf1\ansi\ansicpg936\deff0{\fonttbl{\f0\fnil\fcharset134 Arial;}}'
        r'{\colortbl ;\red255\green0\blue0;}\pard\qc\sl360\slmult1\plain\f0\fs24\b\cf1 Hello\par'
        r'\plain\f0\fs20\i\ul\expndtw20 \u20013?\u25991? \'d6\'d0\line end}')
    copy('corpus', 'rtf', 'tests/fixtures/area/sample.rtf')
    put('regress', 'rtf', 'closing-pars.rtf', r'{\rtf1 A\par\par}')
    put('regress', 'rtf', 'euro-hex.rtf', r"{\rtf1\ansi\ansicpg936 5\'80}")
    put('regress', 'rtf', 'deep-groups.rtf', '{\\rtf1 ' + '{' * 300 + 'x' + '}' * 300 + '}')
    # numbers far outside what a document holds, each bounded before use
    put('regress', 'rtf', 'huge-spacing.rtf', r'{\rtf1\ansi \expnd2000000000 A\par}')
    put('regress', 'rtf', 'huge-numbers.rtf',
        r'{\rtf1\ansi \expndtw-99999999999 A\sl2147483647\slmult1\fs99999999 B\par\sl-2147483648 C\par}')

    put('corpus', 'cp936', 'mixed.txt', b'Zentrix \xd6\xd0\xce\xc4 LED 12:00')
    put('corpus', 'cp936', 'lead-pairs.txt', b'\x81\x40\xfe\xfe\xa1\xa1\x80')
    put('regress', 'cp936', 'final-euro.txt', b'5\x80')
    put('regress', 'cp936', 'lone-lead.txt', b'A\x81')
    put('regress', 'cp936', 'final-ff.bin', b'\x80,\x00\xff')

    put('corpus', 'archive_listing', 'two-entries.txt',
        'Path = Project.LED\nFolder = -\nSize = 120\n\nPath = IMG/a.bmp\nFolder = -\nSize = 64\n')
    for name, path in [('parent.txt', '../evil'), ('absolute.txt', '/etc/x'), ('drive.txt', 'C:\\x'),
                       ('backslash-parent.txt', 'IMG\\..\\..\\x')]:
        put('regress', 'archive_listing', name, 'Path = ok.txt\n\nPath = %s\n' % path)

    put('corpus', 'card_reply', 'identity.bin', b'\x53\x03\x07')
    put('corpus', 'card_reply', 'ready.bin', b'\x03')
    put('corpus', 'card_reply', 'done.bin', b'\x88')
    put('regress', 'card_reply', 'long-identity.bin', b'\x53\x03\x07\x00')

    for i, (sel, text) in enumerate([(0, ' -3,5e2 '), (0, '30001'), (0, '12.5'), (0, 'True'),
                                     (1, 'Zentrix'), (1, '\xff\x00\x10'), (2, '192.168.1.20'), (2, '1.2.3'),
                                     (3, 'yyyy-MM-dd'), (3, 'hh:mm:ss AP'), (3, '1,yyyy/M/d,2')]):
        put('corpus', 'text', 'seed%02d' % i, bytes([sel]) + text.encode('latin-1'))

    put('corpus', 'projectfile', 'minimal.LED', '<VaDuv>\r\n    <Scs>1</Scs>\r\n    <CTXT0>a&amp;b&#13;c</CTXT0>\r\n</VaDuv>\r\n')
    for f in ['Hand.LED', 'Defaults.LED', 'Damaged.LED']:
        copy('corpus', 'projectfile', 'tests/fixtures/project/' + f)
        copy('corpus', 'project_load', 'tests/fixtures/project/' + f)
    put('regress', 'projectfile', 'deep-nesting.LED', deep_nesting(20000))
    put('regress', 'projectfile', 'dtd.LED', '<!DOCTYPE VaDuv [<!ENTITY a "b">]><VaDuv><X>&a;</X></VaDuv>')
    # UTF-8 (大门, 欢迎光临) with the first byte of 欢 made 0x81: every byte
    # pairs as CP936; CP936 (通知, 学校) whose pairs are whole two-byte UTF-8,
    # a value ending in a lone lead; UTF-8 with a character cut after the root.
    put('regress', 'projectfile', 'utf8-damaged-pairs-as-cp936.LED',
        b'<VaDuv>\r\n    <NM0>\xe5\xa4\xa7\xe9\x97\xa8</NM0>\r\n'
        b'    <SCRRMK0>\x81\xac\xa2\xe8\xbf\x8e\xe5\x85\x89\xe4\xb8\xb4</SCRRMK0>\r\n</VaDuv>\r\n')
    put('regress', 'projectfile', 'cp936-two-byte-utf8-lone-lead.LED',
        b'<VaDuv>\r\n    <NM0>\xcd\xa8\xd6\xaa</NM0>\r\n    <CTXT0>\xd1\xa7\xd0\xa3\xd1</CTXT0>\r\n</VaDuv>\r\n')
    put('regress', 'projectfile', 'utf8-cut-after-root.LED',
        b'<VaDuv>\r\n    <NM0>\xe5\xb1\x8f0</NM0>\r\n</VaDuv>\r\n\xe5\xa4')
    # CP936 whose only Chinese is 设备 (a byte that begins no UTF-8
    # sequence, then a whole three-byte one); UTF-8 whose only text beyond
    # ASCII is two-byte, one byte damaged (Экран with the lead of р made
    # 0x81, Écran Café with the trail of É made 0xFF).
    put('regress', 'projectfile', 'cp936-short-word-whole-utf8.LED',
        b'<VaDuv>\r\n    <NM0>\xc9\xe8\xb1\xb8</NM0>\r\n    <CFN0>Arial</CFN0>\r\n</VaDuv>\r\n')
    put('regress', 'projectfile', 'utf8-two-byte-one-damaged.LED',
        b'<VaDuv>\r\n    <NM0>\xd0\xad\xd0\xba\x81\x80\xd0\xb0\xd0\xbd</NM0>\r\n'
        b'    <CTXT0>\xc3\xff' b'cran Caf\xc3\xa9</CTXT0>\r\n</VaDuv>\r\n')
    # CP936 whose pairs are whole two-byte UTF-8 (医院前台, 通知, 学校) with a
    # value cut after its lead; CP936 with a byte that pairs with nothing
    # (欢迎光临 FF); CP936 whose bytes are whole UTF-8 (通知3#); UTF-8 of a
    # mixed name with a byte lost (门头LED without the 97 of 门) and of
    # Chinese whose damaged byte pairs as CP936 with trail A0; UTF-16 with
    # a lone surrogate. UTF-8 whose bytes make fewer characters and less
    # damage as CP936: 直行走 with the 8C of 行 made FF, до к and λή with
    # their last byte lost, 门头LED 64x32 with the E5 of 头 made CD (a
    # combining mark on nothing), 数 and a stray A0 (a pair of trail A0).
    # Names of alphabets whose letters pair as common characters of GB2312:
    # Hebrew with a byte lost (ת and a stray 97) or replaced (עשן after
    # F7 9C), Armenian with a byte replaced (Երևան with the 80 of ր made F7).
    # CP936 whose bytes are whole UTF-8 holding an unassigned character
    # (校园 as У and U+0530).
    for name, data in [
            ('utf8-hebrew-byte-lost.LED', b'<VaDuv>\r\n    <CTXT0>\xd7\xaa\x97</CTXT0>\r\n</VaDuv>\r\n'),
            ('utf8-hebrew-armenian-byte-replaced.LED',
             b'<VaDuv>\r\n    <NM0>\xf7\x9c\xd7\xa2\xd7\xa9\xd7\x9f</NM0>\r\n'
             b'    <CTXT0>\xd4\xb5\xd6\xf7\xd6\x87\xd5\xa1\xd5\xb6</CTXT0>\r\n</VaDuv>\r\n'),
            ('cp936-whole-utf8-unassigned.LED', b'<VaDuv>\r\n    <NM0>\xd0\xa3\xd4\xb0</NM0>\r\n</VaDuv>\r\n'),
            ('utf8-byte-made-ff.LED',
             b'<VaDuv>\r\n    <CTXT0>\xe7\x9b\xb4\xe8\xff\x8c\xe8\xb5\xb0</CTXT0>\r\n</VaDuv>\r\n'),
            ('utf8-two-byte-letters-byte-lost.LED',
             b'<VaDuv>\r\n    <NM0>\xd0\xb4\xd0\xbe \xd0</NM0>\r\n    <CTXT0>\xce\xbb\xae</CTXT0>\r\n</VaDuv>\r\n'),
            ('utf8-mixed-name-mark-on-nothing.LED',
             b'<VaDuv>\r\n    <NM0>\xe9\x97\xa8\xcd\xa4\xb4LED 64x32</NM0>\r\n</VaDuv>\r\n'),
            ('utf8-stray-a0.LED', b'<VaDuv>\r\n    <CTXT0>\xe6\x95\xb0\xa0</CTXT0>\r\n</VaDuv>\r\n')]:
        put('regress', 'projectfile', name, data)
    for name, data in [
            ('cp936-look-alikes-value-cut.LED',
             b'<VaDuv>\r\n    <NM0>\xd2\xbd\xd4\xba\xc7\xb0\xcc\xa8</NM0>\r\n    <SCRRMK0>\xcd\xa8\xd6\xaa</SCRRMK0>\r\n'
             b'    <CTXT0>\xd1\xa7\xd0\xa3\xd1</CTXT0>\r\n</VaDuv>\r\n'),
            ('cp936-unpaired-ff.LED', b'<VaDuv>\r\n    <CTXT0>\xbb\xb6\xd3\xad\xb9\xe2\xc1\xd9\xff</CTXT0>\r\n</VaDuv>\r\n'),
            ('cp936-whole-utf8.LED',
             b'<VaDuv>\r\n    <NM0>\xcd\xa8\xd6\xaa3#</NM0>\r\n    <CTXT0>\xcd\xa8\xd6\xaa</CTXT0>\r\n</VaDuv>\r\n'),
            ('utf8-mixed-name-byte-lost.LED', b'<VaDuv>\r\n    <NM0>\xe9\xa8\xe5\xa4\xb4LED 96x16</NM0>\r\n</VaDuv>\r\n'),
            ('utf8-damaged-pair-trail-a0.LED',
             b'<VaDuv>\r\n    <CTXT0>\xe9\x80\x9a\xe9\xbd\x8b\xc6\xa0\x9f\xe6\x93\x8a</CTXT0>\r\n</VaDuv>\r\n'),
            ('utf16-lone-surrogate.LED',
             b'\xff\xfe' + '<VaDuv><CTXT0>a'.encode('utf-16-le') + b'\x00\xd8' + 'b</CTXT0></VaDuv>'.encode('utf-16-le') + b'\x01')]:
        put('regress', 'projectfile', name, data)
    # Files that name their encoding: UTF-8 whose damaged bytes pair as CP936
    # (学校 and a lone lead in CP936), CP936 whose bytes are whole UTF-8
    # (通知); and a file of Latin-1 signs written without a declaration, as
    # earlier builds wrote projects (TEMP ±5°C, whose bytes are CP936 too).
    for name, data in [
            ('declared-utf8-damaged.LED',
             b'<?xml version="1.0" encoding="UTF-8"?>\r\n<VaDuv>\r\n    <CTXT0>\xd1\xa7\xd0\xa3\xd1</CTXT0>\r\n</VaDuv>\r\n'),
            ('declared-gbk-whole-utf8.LED',
             b"<?xml version='1.0' encoding='GBK'?><VaDuv>\r\n    <CTXT0>\xcd\xa8\xd6\xaa</CTXT0>\r\n</VaDuv>\r\n"),
            ('undeclared-latin1-signs.LED',
             b'<VaDuv>\r\n    <CTXT0>TEMP \xc2\xb15\xc2\xb0C</CTXT0>\r\n</VaDuv>\r\n')]:
        put('regress', 'projectfile', name, data)
    # A declaration whose encoding stands before a version that is not
    # 1.x (医院 in CP936, ҽԺ as UTF-8). CP936 of characters whose pairs are
    # whole two-byte UTF-8, each alone with a byte that pairs with nothing
    # (医院 and B0, 学校 and D1, 展 and C3, 未注 and B0), and 牛A岗A散A, whose
    # bytes as UTF-8 are damage cut short before ASCII; 系统 and a lead cut
    # at the very end of the file. UTF-8 of letters of one block with a
    # byte made F7 or lost (ĉĝĥĵŝŭ, αλϣωϢ, ϣϬηυ) and an archaic letter before
    # a stray byte (ə and A2).
    for name, data in [
            ('declared-gbk-before-version.LED',
             b'<?xml encoding="GBK" version="1"?>\r\n<VaDuv>\r\n    <CTXT0>\xd2\xbd\xd4\xba</CTXT0>\r\n</VaDuv>\r\n'),
            ('cp936-look-alikes-lone-byte.LED',
             b'<VaDuv>\r\n    <NM0>\xd2\xbd\xd4\xba\xb0</NM0>\r\n    <NM1>\xd1\xa7\xd0\xa3\xd1</NM1>\r\n'
             b'    <NM2>\xd5\xb9\xc3</NM2>\r\n    <CTXT0>\xce\xb4\xd7\xa2\xb0</CTXT0>\r\n</VaDuv>\r\n'),
            ('cp936-cut-before-ascii.LED',
             b'<VaDuv>\r\n    <CTXT0>\xc5\xa3A\xb8\xdaA\xc9\xa2A</CTXT0>\r\n</VaDuv>\r\n'),
            ('cp936-lead-cut-at-file-end.LED',
             b'<VaDuv><NM0>\xcf\xb5\xcd\xb3</NM0><T0>Arial</T0></VaDuv>\xc9'),
            ('utf8-block-letters-damaged.LED',
             b'<VaDuv>\r\n    <NM0>\xc4\xf7\xc4\x9d\xc4\xa5\xc4\xb5\xc5\x9d\xc5\xad</NM0>\r\n'
             b'    <NM1>\xf7\xb1\xce\xbb\xcf\xa3\xcf\x89\xcf\xa2</NM1>\r\n'
             b'    <CTXT0>\xcf\xa3\xcf\xac\xce\xcf\x85</CTXT0>\r\n</VaDuv>\r\n'),
            ('utf8-archaic-letter-stray-byte.LED',
             b'<VaDuv>\r\n    <CTXT0>\xc9\x99\xa2</CTXT0>\r\n</VaDuv>\r\n')]:
        put('regress', 'projectfile', name, data)


# ---- LED text ---------------------------------------------------------------
def led_text(face, pixels, text, flags=0, decorations=0, width=60):
    """The input of the hinted-text harness: the face (0 DejaVu Sans, 1 the
    shipped face, ...) with its decorations, the size, alignment and wrap,
    the cell's width, then the text in UTF-16LE."""
    return bytes([face | decorations, pixels - 4, flags, width]) + text.encode('utf-16-le', 'surrogatepass')


def led_texts():
    put('corpus', 'hinted_text', 'hebrew', led_text(1, 12, 'שלום עולם'))
    put('corpus', 'hinted_text', 'arabic-digits-right', led_text(1, 12, 'حتى العيد 5 أيام', flags=2 << 2))
    put('corpus', 'hinted_text', 'chinese-in-latin-underlined', led_text(0, 16, 'Ab中文cd 表', decorations=0x40))
    put('corpus', 'hinted_text', 'combining-marks', led_text(0, 14, 'e\u0301a\u0308 o\u0302 中\u0301'))
    put('corpus', 'hinted_text', 'wrapped-cell', led_text(0, 13, '价格¥335 折扣 שלום', flags=1 << 2, decorations=0x10, width=40))
    # Letters of complex scripts no face can shape: their runs are boxes that
    # carry no face name.
    put('regress', 'hinted_text', 'malayalam-thaana', led_text(0, 12, 'Malayalam അആ Thaana ޕ'))
    put('regress', 'hinted_text', 'devanagari-in-shipped-face', led_text(1, 16, 'नमस्ते', decorations=0x40))
    put('regress', 'hinted_text', 'lone-surrogates', led_text(0, 12, 'a\ud800b\udc00中', flags=3))


def deep_nesting(depth):
    """Elements nested depth deep, each with a few characters of text: about
    418 KB at 20000."""
    opens = ''.join('<e%d>%s' % (i, 'abcdef'[: 6 - len(str(i)) % 3]) for i in range(depth))
    closes = ''.join('</e%d>' % i for i in reversed(range(depth)))
    return '<VaDuv>' + opens + closes + '</VaDuv>'


def inis():
    ledcfg = ('[Comm]\r\nPort=1\r\nGP2=97\r\nBT=0\r\nScs=1\r\nProgCap=\r\nShowMsg=1\r\nCURLAN=0\r\n'
              'ACS=17,PL-A;80,KV-LITE;83,KV-D1\r\n'
              '[LedCfg0]\r\nCtrName=Screen 0\r\nsAddr=0\r\nCurType=83\r\nType=0\r\nWidth=128\r\nHeight=32\r\n'
              'LedType=0\r\nLedPnt=0\r\nLedSJ=0\r\nLedJX=0\r\nLedH=2\r\nLedOE=0\r\nLedRL=1\r\nLedSM=5\r\n'
              'LedSMFS=2\r\nLedSMFSMX=0\r\nMaxH=0\r\nMaxW=1\r\nMaxP=0\r\nMaxC=0\r\nBtns=0\r\n')
    put('corpus', 'ledcfg', 'LedCfg.ini', ledcfg)
    put('corpus', 'ledcfg', 'two-screens.ini', ledcfg.replace('Scs=1', 'Scs=2') + ledcfg.split('[LedCfg0]')[1].join(['[LedCfg1]', '']))
    put('regress', 'ledcfg', 'hostile-numbers.ini', '[Comm]\r\nScs=99999\r\nCURLAN=7\r\nPort=-5\r\n[LedCfg0]\r\nWidth=1e300\r\nHeight=-1\r\nCurType=x\r\n')
    put('corpus', 'ini', 'LedCfg.ini', ledcfg)
    put('corpus', 'ini', 'quotes-comments.ini', '; comment\r\n[A]\r\nk = "v 1" \r\nbare\r\n[a]\r\nK=second\r\n=empty\r\n[B\r\nx=1')
    copy('corpus', 'ini', 'resources/Scanning0.ini')
    copy('corpus', 'scanning', 'resources/Scanning0.ini')
    put('regress', 'scanning', 'empty-sections.ini', '[Scannings]\r\nCount=5000\r\n[Controller83]\r\nScanning=1,2,,x,-4\r\n')
    put('corpus', 'language', 'english.lan', '[strCS]\r\ncsText=Text\r\ncsPic=Picture\r\n[strPCfg]\r\nstr_PTongXun=A,B,C\r\n')
    put('corpus', 'language', 'gbk.lan', b'[strCS]\r\ncsText=\xce\xc4\xd7\xd6\r\n')


if __name__ == '__main__':
    pictures()
    gifs()
    texts()
    led_texts()
    inis()
