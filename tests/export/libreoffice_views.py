#!/usr/bin/python3
"""Opens Word files in LibreOffice (headless) as an independent reader and prints, per file, the
text with all tracked changes accepted or rejected, white space collapsed.

  /usr/bin/python3 libreoffice_views.py accept|reject|asis FILE...

Needs the Debian packages libreoffice-writer(-nogui) and python3-uno. Prints one line per file:
"FILE<TAB>TEXT", or "FILE<TAB>!error" when the file does not load."""
import os, subprocess, sys, tempfile, time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def connect():
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    pipe = "tessaro_lo_%d" % os.getpid()
    proc = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                             "-env:UserInstallation=file://" + profile,
                             "--accept=pipe,name=%s;urp;" % pipe],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(100):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return proc, ctx
        except Exception:
            time.sleep(0.2)
    raise SystemExit("LibreOffice did not start")


def text_of(doc):
    parts = []
    styles = doc.StyleFamilies.getByName("PageStyles")
    for name in styles.ElementNames:
        s = styles.getByName(name)
        if s.HeaderIsOn:
            parts.append(s.HeaderText.getString())
    parts.append(doc.Text.getString())
    for name in styles.ElementNames:
        s = styles.getByName(name)
        if s.FooterIsOn:
            parts.append(s.FooterText.getString())
    return " ".join(" ".join(parts).split())


def main():
    mode, files = sys.argv[1], sys.argv[2:]
    proc, ctx = connect()
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)
    try:
        for f in files:
            url = uno.systemPathToFileUrl(os.path.abspath(f))
            # RepairPackage false: a file that needs repair fails to load instead.
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),
                                                                  prop("RepairPackage", False)))
            if doc is None:
                print("%s\t!error" % f)
                continue
            if mode != "asis":
                frame = doc.CurrentController.Frame
                cmd = ".uno:AcceptAllTrackedChanges" if mode == "accept" else ".uno:RejectAllTrackedChanges"
                dispatcher.executeDispatch(frame, cmd, "", 0, ())
            print("%s\t%s" % (f, text_of(doc)))
            doc.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        proc.wait(timeout=30)


main()
