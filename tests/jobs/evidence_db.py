"""Evidence databases for the proof jobs, made from a sample bid.

An evidence database holds the tables of a bid database; the one made here is a copy of the
bid it belongs to (so its reason papers name the bid's items), with its proofs replaced by the
ones a test lists. The pictures are those make-sample-bid encodes (a baseline JPEG and a GIF);
the broken forms are made from them here.
"""
import base64
import shutil
import sqlite3


class Pictures:
    """The valid pictures of a sample bid and the stored forms made of them."""

    def __init__(self, bid_db):
        with sqlite3.connect(bid_db) as c:
            rows = c.execute("SELECT BP_ImageType, BP_Image, BP_ImageGIF FROM Bid_Proof "
                             "ORDER BY BP_No").fetchall()
        self.jpeg = next(bytes(i) for t, i, _ in rows if t == "JPG" and bytes(i)[:3] == b"\xff\xd8\xff")
        self.gif = next(base64.b64decode("".join(g.split())) for t, _, g in rows if t == "GIF")
        assert self.gif[:3] == b"GIF"

    def gif_text(self, line=76):
        """The GIF as Base64 broken into lines of `line` characters (CR LF), 0: one line."""
        text = base64.b64encode(self.gif).decode("ascii")
        if not line:
            return text
        return "\r\n".join(text[i:i + line] for i in range(0, len(text), line))

    def forms(self, broken_text=False):
        """Every stored form a test meets: name -> (type, BP_Image, BP_ImageGIF, saved bytes or
        None when the proof shows a message instead). `broken_text` adds GIF texts that are no
        Base64 (a page shows a message for them; saving them fails)."""
        broken = {
            "base64 cut short": ("GIF", None, self.gif_text(76)[:-3], None),
            "base64 with a stray character": ("GIF", None, "*" + self.gif_text(0)[1:], None),
        } if broken_text else {}
        return broken | {
            "jpeg": ("JPG", self.jpeg, None, self.jpeg),
            "jpeg after four bytes": ("JPG", b"\x01\x02\x03\x04" + self.jpeg, None, self.jpeg),
            "jpeg at byte 9": ("JPG", b"\x00" * 9 + self.jpeg, None, None),
            "cut-off jpeg": ("JPG", self.jpeg[:len(self.jpeg) // 2], None, None),
            "gif in lines": ("GIF", None, self.gif_text(76), self.gif),
            "gif in one line": ("gif", None, self.gif_text(0), self.gif),
            "png": ("PNG", self.jpeg, None, None),
        }


def make_evidence(path, bid_db, proofs, links):
    """A copy of the bid at `path` whose proofs are `proofs` (BP_No -> (name, type, image,
    gif text, memo)) linked to reason papers by `links` ((BR_No, BP_No) pairs)."""
    shutil.copyfile(bid_db, path)
    with sqlite3.connect(path) as c:
        c.execute("DELETE FROM Bid_Proof")
        c.execute("DELETE FROM BID_PROOFCON")
        c.execute("DELETE FROM BID_PROOF_INFO")
        for no, (name, kind, image, gif, memo) in proofs.items():
            c.execute("INSERT INTO Bid_Proof (BP_No, BP_ProofName, BP_ImageType, BP_Image, "
                      "BP_ImageGIF, BP_Memo) VALUES (?, ?, ?, ?, ?, ?)",
                      (no, name, kind, image, gif, memo))
        c.executemany("INSERT INTO BID_PROOFCON (BR_No, BP_No) VALUES (?, ?)", links)
    return path


def reason_papers(db):
    """BR_No -> (BP_Cd, BD_DetailCd, BR_Title, trade, item name) of the bid's reason papers."""
    with sqlite3.connect(db) as c:
        rows = c.execute(
            "SELECT R.BR_No, R.BP_Cd, R.BD_DetailCd, R.BR_Title, D.BD_EstimateGJ, D.BD_Name "
            "FROM Bid_ReasonPaper R JOIN Bid_Detail D ON D.BP_Cd = R.BP_Cd AND "
            "D.BD_DetailCd = R.BD_DetailCd ORDER BY R.BR_No").fetchall()
    return {r[0]: r[1:] for r in rows}


def grey_jpeg(width, height):
    """A valid baseline JPEG of one grey component, `width` x `height` pixels, every block mid
    grey: a page scanned at 600 dpi in a few hundred kilobytes. Its Huffman tables hold one code
    each (DC difference 0, end of block), so every block is the two bits 00."""
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + (len(body) + 2).to_bytes(2, "big") + body

    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    bits = 2 * blocks
    # Zero bits, the last byte padded with ones as the format asks.
    data = bytearray(bits // 8 + (1 if bits % 8 else 0))
    if bits % 8:
        data[-1] = (1 << (8 - bits % 8)) - 1
    one_code = bytes([1] + [0] * 15) + b"\x00"  # one code of length 1 for the value 0
    return (b"\xff\xd8"
            + segment(0xDB, b"\x00" + b"\x01" * 64)
            + segment(0xC0, b"\x08" + height.to_bytes(2, "big") + width.to_bytes(2, "big")
                      + b"\x01\x01\x11\x00")
            + segment(0xC4, b"\x00" + one_code + b"\x10" + one_code)
            + segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
            + bytes(data) + b"\xff\xd9")
