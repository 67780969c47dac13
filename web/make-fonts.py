#!/usr/bin/python3
"""Cuts the page's fonts down to the characters a player meets, so that the page downloads a
fraction of them: every character of the game's own texts, templates and tables, and the
common ones: for the Latin font ASCII, Latin-1 and general punctuation; for the Chinese font
those too, Chinese punctuation, fullwidth forms, the symbols of GB 2312 and its 3755
first-level characters, the most common Chinese characters. A text with a character outside
them makes the game fetch the whole font once (the browser's font locator).

    web/make-fonts.py OUT_FOLDER SOURCE_FOLDER...

writes OUT_FOLDER/DejaVuSans-common.ttf and OUT_FOLDER/DroidSansFallback-common.ttf from
Debian's fonts, and prints how many characters each kept.
"""
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FONTS = {
    "DejaVuSans-common.ttf": ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "latin"),
    "DroidSansFallback-common.ttf": (
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
        "chinese",
    ),
}

# Files read for the game's own characters: texts in the sources, templates, tables, skins.
TEXT_SUFFIXES = {".cpp", ".h", ".inl", ".json", ".txt", ".csv", ".proto", ".md", ".in", ".svg"}


def common_latin_characters():
    points = set(range(0x20, 0x7F))
    points |= set(range(0xA0, 0x100))
    points |= set(range(0x2000, 0x2070))  # general punctuation
    return points


def common_chinese_characters():
    points = common_latin_characters()
    points |= set(range(0x3000, 0x3040))  # CJK symbols and punctuation
    points |= set(range(0xFF00, 0xFFF0))  # fullwidth and halfwidth forms
    # GB 2312: rows 1 to 9 are its symbols, rows 16 to 55 its first level, the most common
    # Chinese characters.
    rows = list(range(0xA1, 0xAA)) + list(range(0xB0, 0xD8))
    for lead in rows:
        for trail in range(0xA1, 0xFF):
            try:
                points.add(ord(bytes([lead, trail]).decode("gb2312")))
            except UnicodeDecodeError:
                pass
    return points


def characters_in(folders):
    points = set()
    for folder in folders:
        for path in pathlib.Path(folder).rglob("*"):
            if path.is_file() and (path.suffix in TEXT_SUFFIXES or path.suffix == ".bytes"):
                text = path.read_bytes().decode("utf-8", errors="ignore")
                points |= {ord(c) for c in text if ord(c) >= 0x20 and not 0xD800 <= ord(c) < 0xE000}
    return points


def main():
    if len(sys.argv) < 3:
        sys.exit("make-fonts: give the output folder and the folders of the game's texts")
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    games = characters_in(sys.argv[2:])
    common = {"latin": common_latin_characters(), "chinese": common_chinese_characters()}
    for name, (source, script) in FONTS.items():
        font = TTFont(source)
        kept = (common[script] | games) & set(font.getBestCmap())
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.glyph_names = False
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=sorted(kept))
        subsetter.subset(font)
        font.save(out / name)
        print(f"{name}: {len(kept)} characters")


if __name__ == "__main__":
    main()
