#!/usr/bin/python3
"""Makes an image-only PDF that looks like a scan of IN.pdf: each page drawn by pdftoppm in grey,
turned by a small angle as a sheet lies crooked on the glass, blurred a little, stored as JPEG
and wrapped into a PDF by img2pdf. Needs poppler-utils, img2pdf and Python's PIL (Debian
python3-pil, which img2pdf brings).

  make_scan.py IN.pdf OUT.pdf [--dpi 150] [--skew 1.0] [--blur 0.6] [--turn 0|90|180|270]
               [--quality 60]

The scanned fixtures of this folder were made with it (see README.md for each one's options).
"""
import argparse
import glob
import io
import os
import subprocess
import tempfile

import img2pdf
from PIL import Image, ImageFilter


def scan_page(png, skew, blur, turn, quality):
    page = Image.open(png).convert("L")
    if turn:
        page = page.rotate(-turn, expand=True)
    if skew:
        page = page.rotate(-skew, resample=Image.BICUBIC, expand=False, fillcolor=255)
    if blur:
        page = page.filter(ImageFilter.GaussianBlur(blur))
    out = io.BytesIO()
    page.save(out, "JPEG", quality=quality)
    return out.getvalue()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source")
    parser.add_argument("target")
    parser.add_argument("--dpi", type=int, default=150)
    parser.add_argument("--skew", type=float, default=1.0, help="degrees, clockwise")
    parser.add_argument("--blur", type=float, default=0.6, help="Gaussian radius in pixels")
    parser.add_argument("--turn", type=int, default=0, choices=[0, 90, 180, 270])
    parser.add_argument("--quality", type=int, default=60)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["pdftoppm", "-r", str(args.dpi), "-gray", "-png", args.source,
                        os.path.join(tmp, "p")], check=True)
        pages = [scan_page(p, args.skew, args.blur, args.turn, args.quality)
                 for p in sorted(glob.glob(os.path.join(tmp, "p*.png")))]
    layout = img2pdf.get_fixed_dpi_layout_fun((args.dpi, args.dpi))
    with open(args.target, "wb") as f:
        f.write(img2pdf.convert(pages, layout_fun=layout))


if __name__ == "__main__":
    main()
