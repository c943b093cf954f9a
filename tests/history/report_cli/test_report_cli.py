"""bytrove-report as a user's shell runs it: its JSON and CSV read back by
python's own parsers and compared with rows worked out by hand, its exit
codes, its errors, and a run while the monitor writes the history."""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.dirname(__file__))
from device_fixture import Device, local, record  # noqa: E402

BUILD = os.environ.get("BYTROVE_BUILD_DIR", "build/test")
REPORT = os.path.join(BUILD, "history", "bytrove-report")
NAME = "GPRS 中国_1"  # spaces, Chinese and "_"
MB = 1024 * 1024
NOW = "2026-12-13 12:00"


def plan_a(**over):
    plan = dict(name="套餐 A", connections=[NAME], FreeFlow=20, FreeFlowR=259, FreeMoney=20, FreeMoneyR=1028,
                OverBy=1, OverFlow=1, OverFlowR=258, OverFlowCost=1, OverFlowCostR=1026, CountDay=31)
    plan.update(over)
    return plan


class ReportTest(unittest.TestCase):
    def setUp(self):
        os.environ["TZ"] = "Asia/Shanghai"
        time.tzset()
        self.root = tempfile.mkdtemp(prefix="bytrove-report-test.")
        self.device = Device(self.root)
        self.device.settings()

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run_report(self, *args, now=NOW):
        env = dict(os.environ, BYTROVE_DEVICE_ROOT=self.root, TZ="Asia/Shanghai")
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        argv = [REPORT] + list(args) + (["--now", now] if now else [])
        return subprocess.run(argv, env=env, capture_output=True, timeout=60)

    def ok(self, *args, **kw):
        p = self.run_report(*args, **kw)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        return p.stdout.decode("utf-8")

    def csv_rows(self, *args, **kw):
        text = self.ok(*args, "--csv", **kw)
        self.assertTrue(text == "" or text.endswith("\r\n"))
        return list(csv.DictReader(io.StringIO(text, newline="")))

    def failure(self, *args):
        p = self.run_report(*args)
        self.assertEqual(p.returncode, 2)
        self.assertEqual(p.stdout, b"")
        lines = p.stderr.decode().strip().splitlines()
        self.assertEqual(len(lines), 1, p.stderr.decode())
        return lines[0]


class RowsTest(ReportTest):
    """Sessions, days and billing months of one connection."""

    def setUp(self):
        super().setUp()
        self.device.plans([plan_a()])
        self.device.history(NAME, [
            record(local("2026-11-29 09:00:00"), 50, 5, 10),            # the period before
            record(local("2026-11-30 10:00:00"), 1000, 200, 60),
            record(local("2026-12-01 23:50:00"), 21 * MB, 0, 3600),     # counts to the 1st
            record(local("2026-12-02 08:00:00"), 4096, 4096, 120),
            record(local("2026-12-02 09:00:00"), 5000, 5000, 30, reserved=1),  # continues 08:00
        ], slot=record(local("2026-12-10 12:00:00"), 7, 8, 9), tail=b"\x01\x02\x03")  # torn append

    def test_sessions_json_by_a_parser(self):
        doc = json.loads(self.ok("-c", "gprs 中国_1", "-s", "--json"))
        self.assertEqual((doc["schema"], doc["version"], doc["view"]), ("bytrove-report", 1, "sessions"))
        self.assertEqual(doc["generated"], "2026-12-13T12:00:00+08:00")
        subject = doc["subjects"][0]
        self.assertEqual((subject["name"], subject["settlement_day"]), (NAME, 31))
        # Settlement day 31 in November is the 30th.
        self.assertEqual(subject["from"], "2026-11-30T00:00:00+08:00")
        self.assertEqual(subject["to"], "2026-12-30T23:59:59+08:00")
        got = [(r["start"], r["received"], r["sent"], r["online"], r["records"], r["open"], r["connection"])
               for r in subject["rows"]]
        self.assertEqual(got, [
            ("2026-11-30T10:00:00+08:00", 1000, 200, 60, 1, False, NAME),
            ("2026-12-01T23:50:00+08:00", 21 * MB, 0, 3600, 1, False, NAME),
            ("2026-12-02T08:00:00+08:00", 9096, 9096, 150, 2, False, NAME),
            ("2026-12-10T12:00:00+08:00", 7, 8, 9, 1, True, NAME),
        ])
        self.assertEqual(subject["total"]["received"], 1000 + 21 * MB + 9096 + 7)
        self.assertEqual(subject["total"]["sessions"], 4)

    def test_days_csv_by_a_parser(self):
        rows = self.csv_rows("-c", NAME, "-d")
        got = [(r["start"], r["end"], int(r["received"]), int(r["sent"]), int(r["online"]), int(r["sessions"]))
               for r in rows]
        self.assertEqual(got, [
            ("2026-11-29T00:00:00+08:00", "2026-11-30T00:00:00+08:00", 50, 5, 10, 1),
            ("2026-11-30T00:00:00+08:00", "2026-12-01T00:00:00+08:00", 1000, 200, 60, 1),
            ("2026-12-01T00:00:00+08:00", "2026-12-02T00:00:00+08:00", 21 * MB, 0, 3600, 1),
            ("2026-12-02T00:00:00+08:00", "2026-12-03T00:00:00+08:00", 9096, 9096, 150, 1),
            ("2026-12-10T00:00:00+08:00", "2026-12-11T00:00:00+08:00", 7, 8, 9, 1),
        ])
        self.assertEqual({r["subject"] for r in rows}, {NAME})
        self.assertEqual(int(rows[0]["start_unix"]), local("2026-11-29 00:00:00"))

    def test_custom_range_ends_are_included(self):
        rows = self.csv_rows("-c", NAME, "-s", "--from", "2026-11-30 10:00", "--to", "2026-12-01 23:50:00")
        self.assertEqual([int(r["received"]) for r in rows], [1000, 21 * MB])

    def test_table_uses_the_program_labels_and_units(self):
        text = self.ok("-c", NAME, "-s")
        self.assertIn("时间", text.splitlines()[1])
        self.assertIn("21MB", text)
        self.assertIn("总计：  流量：21.01MB 时长：1小时 3分 39秒", text)
        self.assertIn("12/10/2026 12:00:00 *", text)


class SettlementDay31Test(ReportTest):
    def test_billing_months_with_day_31(self):
        self.device.plans([plan_a(CountDay=31)])
        self.device.history(NAME, [record(local(t), n) for t, n in [
            ("2027-01-31 08:00:00", 1), ("2027-02-27 08:00:00", 2), ("2027-02-28 00:00:00", 4),
            ("2027-03-30 23:59:59", 8), ("2027-03-31 00:00:00", 16)]])
        rows = self.csv_rows("-c", NAME, "-m")
        self.assertEqual([(r["start"][:10], r["end"][:10], int(r["received"])) for r in rows], [
            ("2027-01-31", "2027-02-28", 3), ("2027-02-28", "2027-03-31", 12), ("2027-03-31", "2027-04-30", 16)])


class PlanTest(ReportTest):
    def setUp(self):
        super().setUp()
        self.device.plans([plan_a(CountDay=1), dict(name="流量包_B", connections=[NAME], FreeFlow=1, FreeFlowR=260,
                                                     FreeMoney=50, FreeMoneyR=1028, CountDay=1)])

    def test_usage_cost_remainder_and_forecast(self):
        # 21 MB billed against 20 MB with 1 KB at 1 分: 20 + 1024 x 0.01 = 30.24 元.
        self.device.history(NAME, [record(local("2026-12-01 09:00:00"), 20 * MB, MB, 100)])
        doc = json.loads(self.ok("--plan", "套餐 a", "--json", now="2026-12-16 12:00"))
        plan = doc["plans"][0]
        self.assertEqual(plan["billed_bytes"], 21 * MB)
        self.assertEqual(plan["remaining_bytes"], -MB)
        self.assertEqual((plan["fee_li"], plan["cost_li"], plan["money_unit"]), (20000, 30240, "元"))
        self.assertEqual(plan["period_start"], "2026-12-01T00:00:00+08:00")
        self.assertEqual(plan["period_end"], "2027-01-01T00:00:00+08:00")
        # Half of December (15.5 of 31 days) gone: twice the usage at the end.
        self.assertEqual(plan["forecast"]["billed_bytes"], 42 * MB)
        self.assertIn("当月费用：  30.24元", self.ok("--plan", "套餐 A", now="2026-12-16 12:00"))
        # Within the period's first day a pace means nothing yet, as on the plan page.
        early = json.loads(self.ok("--plan", "套餐 a", "--json", now="2026-12-01 20:00"))
        self.assertIsNone(early["plans"][0]["forecast"])

    def test_summary_shows_today_the_period_and_every_plan(self):
        self.device.history(NAME, [record(local("2026-11-30 09:00:00"), 3), record(local("2026-12-01 09:00:00"), 20 * MB),
                                   record(local("2026-12-16 08:00:00"), MB, 0, 60)])
        doc = json.loads(self.ok("--json", now="2026-12-16 12:00"))
        subject = doc["subjects"][0]
        self.assertEqual((subject["today"]["received"], subject["today"]["start"]), (MB, "2026-12-16T00:00:00+08:00"))
        self.assertEqual((subject["period"]["received"], subject["period"]["sessions"]), (21 * MB, 2))
        self.assertEqual([(p["name"], p["cost_li"]) for p in doc["plans"]], [("套餐 A", 30240), ("流量包_B", 50000)])
        self.assertEqual(len(self.csv_rows(now="2026-12-16 12:00")), 1)

    def test_compare_prices_the_same_usage_under_every_plan(self):
        self.device.history(NAME, [record(local("2026-12-01 09:00:00"), 20 * MB, MB, 100)])
        rows = {r["plan"]: r for r in self.csv_rows("-c", NAME, "--compare")}
        self.assertEqual(int(rows["套餐 A"]["cost_li"]), 30240)
        self.assertEqual(int(rows["流量包_B"]["cost_li"]), 50000)
        self.assertEqual(int(rows["流量包_B"]["remaining_bytes"]), 1024 * MB - 21 * MB)


class AlertTest(ReportTest):
    def test_exit_codes(self):
        cases = [
            # (plans, settings alarm (on, MB, on, minutes), received bytes today, expected exit)
            ([plan_a(CountDay=1)], None, 25 * MB, 0),           # no alarm set: nothing to report
            ([plan_a(CountDay=1, AlermFlow=120)], None, 19 * MB, 0),
            ([plan_a(CountDay=1, AlermFlow=120)], None, 20 * MB, 1),  # an alarm that is on: the allowance used up
            ([plan_a(CountDay=1, AlermFlow=80)], None, 15 * MB, 0),
            ([plan_a(CountDay=1, AlermFlow=80)], None, 16 * MB, 1),  # the plan's alarm: 80 % of 20 MB
            ([plan_a(CountDay=1, FreeFlow=0, AlermFlow=5)], None, 5 * MB, 0),  # no allowance, no alarm
            ([], (1, 10, 0, 0), 9 * MB, 0),
            ([], (1, 10, 0, 0), 11 * MB, 1),                    # the settings' daily alarm
            ([], (0, 10, 0, 0), 11 * MB, 0),                    # switched off
        ]
        for plans, alarm, received, expected in cases:
            with self.subTest(plans=len(plans), alarm=alarm, received=received):
                self.device.settings(alarm=alarm)
                self.device.plans(plans)
                self.device.history(NAME, [record(local("2026-12-13 09:00:00"), received, 0, 60)])
                p = self.run_report("--alert")
                self.assertEqual(p.returncode, expected, p.stderr.decode())
                self.assertEqual(bool(p.stdout.strip()), expected == 1)
        self.device.settings(alarm=(1, 10, 0, 0))
        p = self.run_report("--alert", "--json")
        self.assertEqual(p.returncode, 1)
        doc = json.loads(p.stdout)
        self.assertTrue(doc["crossed"])
        self.assertEqual([(a["source"], a["used"], a["limit"]) for a in doc["alarms"]],
                         [("day-alarm", 11 * MB, 10 * MB)])
        # Yesterday's traffic is no part of today's alarm.
        self.device.history(NAME, [record(local("2026-12-12 09:00:00"), 11 * MB, 0, 60)])
        self.assertEqual(self.run_report("--alert").returncode, 0)


class DamageTest(ReportTest):
    def test_empty_and_torn_files_are_no_errors(self):
        open(self.device.history_path(NAME), "wb").close()
        self.assertEqual(json.loads(self.ok("-c", NAME, "-s", "--json"))["subjects"][0]["rows"], [])
        with open(self.device.history_path(NAME), "wb") as f:
            f.write(b"\x05" * 5)  # a slot torn while first written
        self.assertEqual(self.csv_rows("-c", NAME, "-d"), [])

    def test_a_moved_clock_hides_no_day(self):
        self.device.history(NAME, [record(local("2026-12-02 09:00:00"), 1), record(local("2026-12-01 09:00:00"), 2)])
        self.assertEqual([int(r["received"]) for r in self.csv_rows("-c", NAME, "-d", "--from", "2026-12-01",
                                                                    "--to", "2026-12-02")], [2, 1])

    def test_errors_are_one_line(self):
        self.device.history(NAME, [record(local("2026-12-01 09:00:00"), 1), record(0, 2)])
        self.assertIn("damaged history file", self.failure("-c", NAME, "-d"))
        self.assertIn("no such connection", self.failure("-c", "nowhere"))
        self.assertIn("no such plan", self.failure("--plan", "nothing"))
        self.assertIn("not a date", self.failure("--from", "2026-02-30"))
        self.assertIn("unknown option", self.failure("--frobnicate"))
        self.device.history(NAME, [])
        with open(self.device.path("Program Files", "Bytrove", "profile.xml"), "w") as f:
            f.write("<profiles><profile>")
        self.assertIn("damaged plan file", self.failure("--compare"))
        # The damaged plan file is left as it was.
        with open(self.device.path("Program Files", "Bytrove", "profile.xml")) as f:
            self.assertEqual(f.read(), "<profiles><profile>")


class ReadOnlyTest(ReportTest):
    def test_reads_without_writing(self):
        shutil.rmtree(self.device.path("Program Files", "Bytrove", "WorkDir"))
        os.remove(self.device.path("Program Files", "Bytrove", "setup.xml"))
        before = sorted(os.walk(self.root))
        self.assertEqual(self.ok(), "没有历史记录\n")
        self.ok("--compare", "--csv")
        self.assertEqual(sorted(os.walk(self.root)), before)


class PngTest(ReportTest):
    def test_png_is_drawn(self):
        self.device.plans([plan_a(CountDay=1)])
        self.device.history(NAME, [record(local("2026-12-%02d 09:00:00" % d), d * MB, MB, 60) for d in range(1, 13)])
        out = os.path.join(self.root, "chart.png")
        self.ok("--plan", "套餐 A", "-d", "--png", out)
        with open(out, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
        self.assertEqual(height, 360)
        self.assertGreaterEqual(width, 480)


class WhileTheMonitorWritesTest(ReportTest):
    """The real monitor meters a simulated connection; the report, run again
    and again meanwhile, always reads a whole history whose total only grows."""

    def device_tool(self, *args):
        subprocess.run([os.path.join(BUILD, "platform", "tools", "bytrove-device")] + list(args),
                       env=dict(os.environ, BYTROVE_DEVICE_ROOT=self.root), check=True, capture_output=True)

    def test_report_while_sessions_run_and_commit(self):
        monitor_path = os.path.join(BUILD, "monitor", "bytrove-monitor")
        if not os.access(monitor_path, os.X_OK):
            self.skipTest("bytrove-monitor is not built")
        self.device.settings(monitor=(0, 0, 0))
        self.device_tool("net", "backend", "simulated")
        self.device_tool("net", "add", NAME)
        self.device_tool("net", "connect", NAME, "10.1.2.3", "4")
        self.device_tool("net", "rate", "4", "500000", "20000")
        env = dict(os.environ, BYTROVE_DEVICE_ROOT=self.root, ASAN_OPTIONS="detect_leaks=0")
        monitor = subprocess.Popen([monitor_path], env=env, stderr=subprocess.DEVNULL)
        try:
            last, runs, deadline = 0, 0, time.time() + 8
            while time.time() < deadline:
                if runs == 10:  # end the session: the slot is committed meanwhile
                    self.device_tool("net", "disconnect", NAME)
                if runs == 14:
                    self.device_tool("net", "connect", NAME, "10.1.2.3", "5")
                    self.device_tool("net", "rate", "5", "300000", "10000")
                if not os.path.exists(self.device.history_path(NAME)):
                    time.sleep(0.1)
                    continue
                p = self.run_report("-c", NAME, "-s", "--json", now=None)
                self.assertEqual(p.returncode, 0, p.stderr.decode())
                total = json.loads(p.stdout)["subjects"][0]["total"]["received"]
                self.assertGreaterEqual(total, last)
                last, runs = total, runs + 1
                time.sleep(0.15)
            self.assertGreater(runs, 14)
            self.assertGreater(last, 0)
        finally:
            monitor.terminate()
            monitor.wait(timeout=20)


if __name__ == "__main__":
    unittest.main()
