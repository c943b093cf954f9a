"""A device root holding what bytrove-report reads: settings, plans and
history files written byte for byte as the program writes them."""
import os
import struct
import time
from xml.sax.saxutils import escape

PROGRAM_DIR = os.path.join("Program Files", "Bytrove")
WORK_DIR = os.path.join(PROGRAM_DIR, "WorkDir")

PLAN_FIELDS = ["FreeFlow", "FreeFlowR", "FreeOnline", "FreeOnlineR", "FreeMoney", "FreeMoneyR"]
PLAN_TAIL = ["CountDay", "OverBy", "OverFlow", "OverFlowR", "OverFlowCost", "OverFlowCostR", "OverOnline",
             "OverOnlineR", "OverOnlineCost", "OverOnlineCostR", "AlermFlow", "AlermOnline"]


def local(text):
    """Seconds since 1970 of a local time "YYYY-MM-DD HH:MM:SS" (TZ as set)."""
    return int(time.mktime(time.strptime(text, "%Y-%m-%d %H:%M:%S")))


def record(start, received=0, sent=0, online=0, flow_adjust=0, time_adjust=0, reserved=0):
    return struct.pack("<qIIIIII", start, received, sent, flow_adjust, online, time_adjust, reserved)


class Device:
    def __init__(self, root):
        self.root = root
        os.makedirs(os.path.join(root, WORK_DIR), exist_ok=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def settings(self, monitor=(0, 1024, 0), alarm=None, count_day=None):
        body = '<WorkDir>\\Program Files\\Bytrove\\WorkDir\\</WorkDir>'
        body += '<Monitor FlowIntelVisible="%d" FlowIntel="%d" OnlineIntelVisible="%d" OnlineIntel="60"/>' % monitor
        if count_day:
            body += "<CountDay>%d</CountDay>" % count_day
        if alarm:
            body += '<AlermValve FlowAlerm="%d" FlowAlermValve="%d" OnlineAlerm="%d" OnlineAlermValve="%d"/>' % alarm
        with open(self.path(PROGRAM_DIR, "setup.xml"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Bytrove>%s</Bytrove>\n' % body)

    def plans(self, plans):
        """plans: dicts with name, connections and the numeric fields."""
        out = ["<profiles><count>%d</count><default>0</default>" % len(plans)]
        for i, p in enumerate(plans):
            out.append("<profile><id>%d</id><name>%s</name>" % (i + 1, escape(p["name"])))
            out += ["<%s>%d</%s>" % (k, p.get(k, 0), k) for k in PLAN_FIELDS]
            out += ["<Connection>%s</Connection>" % escape(c) for c in p.get("connections", [])]
            out += ["<%s>%d</%s>" % (k, p.get(k, 1 if k == "CountDay" else 0), k) for k in PLAN_TAIL]
            out.append("</profile>")
        out.append("</profiles>")
        with open(self.path(PROGRAM_DIR, "profile.xml"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n' + "".join(out))

    def history(self, name, sessions, slot=None, tail=b""):
        """sessions: record() bytes in start order; slot: the running one."""
        with open(self.history_path(name), "wb") as f:
            f.write(slot if slot is not None else record(0))
            for s in sessions:
                f.write(s)
            f.write(tail)

    def history_path(self, name):
        return self.path(WORK_DIR, name + ".hst")
