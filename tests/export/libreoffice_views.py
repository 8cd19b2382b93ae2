#!/usr/bin/python3
"""Opens Word files in LibreOffice (headless) as an independent reader and prints their
paragraphs as LibreOffice sees them, as they are or with all tracked changes accepted or rejected.

  /usr/bin/python3 libreoffice_views.py MODE:FILE...      MODE is accept, reject or asis

Prints one JSON object per argument, one a line, in order:
  {"file": FILE, "mode": MODE, "paragraphs": ["body|Standard||text", ...]}
or {"file": FILE, "mode": MODE, "error": "..."} when the file does not load without repair.
Every paragraph is written "WHERE|STYLE|LABEL|TEXT": where it stands (header and footer with the
page style's name, body with table cells row by row, footnote, endnote, frame for text boxes), its
paragraph style, its list label, and its text as LibreOffice holds it: tabs, line breaks and
spaces are not touched.

Each run has a LibreOffice profile of its own in a temporary folder, removed at the end, and the
whole run is bounded by TIMEOUT seconds, after which LibreOffice is killed.

Needs the Debian packages libreoffice-writer(-nogui) and python3-uno."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

TIMEOUT = int(os.environ.get("LIBREOFFICE_VIEWS_TIMEOUT", "240"))


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def start(profile):
    pipe = "tessaro_lo_%d" % os.getpid()
    proc = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                             "--nologo", "--nodefault", "--nolockcheck",
                             "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
                             "--accept=pipe,name=%s;urp;" % pipe],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + 60
    while time.time() < deadline:
        if proc.poll() is not None:
            raise RuntimeError("LibreOffice ended at start (%d)" % proc.returncode)
        try:
            return proc, resolver.resolve(
                "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            time.sleep(0.2)
    raise RuntimeError("LibreOffice did not start")


def paragraphs_of(text, tag, out):
    """The paragraphs of a text, tables cell by cell (row by row), in order."""
    stack = [text.createEnumeration()]
    while stack:
        en = stack[-1]
        if not en.hasMoreElements():
            stack.pop()
            continue
        el = en.nextElement()
        if el.supportsService("com.sun.star.text.TextTable"):
            for name in el.getCellNames():
                paragraphs_of(el.getCellByName(name).getText(), tag, out)
        else:
            label = el.getPropertyValue("ListLabelString") if el.getPropertyValue(
                "NumberingIsNumber") else ""
            out.append("|".join((tag, el.getPropertyValue("ParaStyleName"), label,
                                 el.getString())))


def document_paragraphs(doc):
    out = []
    styles = doc.StyleFamilies.getByName("PageStyles")
    used = sorted(n for n in styles.ElementNames if styles.getByName(n).isInUse())
    for kind in ("Header", "Footer"):
        for name in used:
            s = styles.getByName(name)
            if not s.getPropertyValue(kind + "IsOn"):
                continue
            seen = set()
            for variant in ("Text", "TextFirst", "TextLeft"):
                try:
                    t = s.getPropertyValue(kind + variant)
                except Exception:
                    continue
                if t is None:
                    continue
                lines = []
                paragraphs_of(t, "%s:%s" % (kind.lower(), name), lines)
                # Shared first and left headers repeat the same text.
                key = "\n".join(lines)
                if key not in seen:
                    seen.add(key)
                    out.extend(lines)
    paragraphs_of(doc.Text, "body", out)
    for tag, notes in (("footnote", doc.Footnotes), ("endnote", doc.Endnotes)):
        for i in range(notes.Count):
            paragraphs_of(notes.getByIndex(i), tag, out)
    frames = doc.TextFrames
    for name in frames.ElementNames:
        paragraphs_of(frames.getByName(name).getText(), "frame", out)
    return out


def main():
    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(TimeoutError("timed out")))
    signal.alarm(TIMEOUT)
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    proc = None
    try:
        proc, ctx = start(profile)
        smgr = ctx.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)
        for arg in sys.argv[1:]:
            mode, path = arg.split(":", 1)
            record = {"file": path, "mode": mode}
            url = uno.systemPathToFileUrl(os.path.abspath(path))
            # RepairPackage false: a file that needs repair fails to load instead.
            doc = None
            try:
                doc = desktop.loadComponentFromURL(url, "_blank", 0, (
                    prop("Hidden", True), prop("RepairPackage", False)))
            except Exception as e:
                record["error"] = str(e) or type(e).__name__
            if doc is None:
                record.setdefault("error", "not loaded")
            else:
                if mode in ("accept", "reject"):
                    cmd = ".uno:%sAllTrackedChanges" % ("Accept" if mode == "accept" else "Reject")
                    dispatcher.executeDispatch(doc.CurrentController.Frame, cmd, "", 0, ())
                record["paragraphs"] = document_paragraphs(doc)
                doc.close(True)
            print(json.dumps(record, ensure_ascii=False), flush=True)
        try:
            desktop.terminate()
        except Exception:
            pass
        proc.wait(timeout=30)
    finally:
        if proc is not None and proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        shutil.rmtree(profile, ignore_errors=True)


main()
