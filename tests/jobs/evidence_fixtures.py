"""Evidence databases for the reason-paper jobs: the tables of the bid database with proofs
whose images the tests make, valid and broken, linked to the sample's reason papers and
saving plans."""
import base64
import sqlite3

# Kinds of proof the fixtures store; each gives (BP_ImageType, BP_Image, BP_ImageGIF).
VALID_JPEG = "valid jpeg"
PREFIXED_JPEG = "jpeg behind four header bytes"
LATE_JPEG = "jpeg starting at byte 9"
GIF_LINES = "gif as base64 in lines"
GIF_ONE_LINE = "gif as base64 in one line"
OTHER_TYPE = "png, neither type"
BAD_BASE64 = "malformed base64"
CUT_JPEG = "jpeg cut off"

INVALID = "올바르지 않은 이미지 파일입니다."
UNSUPPORTED = "본 증빙서류는 출력을 지원하지 않습니다."
EMPTY = "비어있는 증빙서류 이미지 입니다."


def sample_pictures(bid_db):
    """The JPEG and GIF that make-sample-bid drew (four coloured quadrants), as bytes."""
    with sqlite3.connect(bid_db) as c:
        jpeg = c.execute("SELECT BP_Image FROM Bid_Proof WHERE BP_ImageType = 'JPG' AND "
                         "substr(hex(BP_Image), 1, 6) = 'FFD8FF' ORDER BY BP_No").fetchone()[0]
        text = c.execute("SELECT BP_ImageGIF FROM Bid_Proof WHERE BP_ImageType = 'GIF' "
                         "ORDER BY BP_No").fetchone()[0]
    gif = base64.b64decode("".join(text.split()))
    assert bytes(jpeg[:3]) == b"\xff\xd8\xff" and gif[:3] == b"GIF"
    return bytes(jpeg), gif


def proof_columns(kind, jpeg, gif):
    def lines(data, width):
        text = base64.b64encode(data).decode("ascii")
        return "\r\n".join(text[i:i + width] for i in range(0, len(text), width))
    return {
        VALID_JPEG: ("JPG", jpeg, None),
        PREFIXED_JPEG: ("JPG", b"\x01\x00\x00\x00" + jpeg, None),
        LATE_JPEG: ("JPG", b"\x00" * 9 + jpeg, None),
        CUT_JPEG: ("JPG", jpeg[:len(jpeg) // 2], None),
        GIF_LINES: ("gif", None, lines(gif, 76)),
        GIF_ONE_LINE: ("GIF", None, base64.b64encode(gif).decode("ascii")),
        OTHER_TYPE: ("PNG", jpeg, None),
        BAD_BASE64: ("GIF", None, "R0lGODlh*AAB"),
    }[kind]


def make_evidence(path, bid_db, proofs, links, plan_links=()):
    """An evidence database at `path` with the tables of `bid_db` (empty) and the proofs.

    proofs: [(BP_No, name, kind)]; links: [(BR_No, BP_No)] (a BP_No without a proof is a link
    to a missing image row); plan_links: [(BCD_NO, BPF_NO, BRP_NO)]."""
    jpeg, gif = sample_pictures(bid_db)
    with sqlite3.connect(bid_db) as src:
        tables = [r[0] for r in src.execute(
            "SELECT sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL")]
    with sqlite3.connect(path) as c:
        for sql in tables:
            c.execute(sql)
        for no, name, kind in proofs:
            kind_type, image, text = proof_columns(kind, jpeg, gif)
            c.execute("INSERT INTO Bid_Proof (BP_No, BP_ProofName, BP_ImageType, BP_Image, "
                      "BP_ImageGIF, BP_Memo) VALUES (?, ?, ?, ?, ?, '')",
                      (no, name, kind_type, image, text))
        c.executemany("INSERT INTO BID_PROOFCON (BR_No, BP_No) VALUES (?, ?)", links)
        c.executemany("INSERT INTO BID_CONTRACTPROOFCON (BCD_NO, BPF_NO, BRP_NO) VALUES (?, ?, ?)",
                      [tuple(str(v) for v in l) for l in plan_links])
    return path
