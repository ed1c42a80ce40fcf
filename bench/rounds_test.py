#!/usr/bin/env python3
"""The benches' rounds: each named benchmark once a round, the next round in reverse, a line of JSON a
run; and the page's ratio taken within each round, not across them."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import types
import unittest

ARGS = None


def perfpage():
    path = os.path.join(ARGS.root, "scripts", "perfpage")
    module = types.ModuleType("perfpage")
    module.__file__ = path
    with open(path) as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


class Rounds(unittest.TestCase):
    def run_bench(self, order, rounds, out):
        env = dict(os.environ, MORVANE_BENCH_SMOKE="1", MORVANE_BENCH_ROUNDS=str(rounds),
                   MORVANE_BENCH_ORDER=",".join(order), MORVANE_BENCH_ROUNDS_OUT=out)
        return subprocess.run([ARGS.bench, "--benchmark_repetitions=1", "--benchmark_min_time=0.01"], env=env,
                              capture_output=True, text=True, timeout=300)

    def test_each_round_runs_every_name_the_next_in_reverse(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "db.rounds")
            # A fixed count of iterations is in the registered name, not in the order.
            order = ["BM_SortRecordset", "BM_SortStd", "BM_Read1MSqliteApi"]
            result = self.run_bench(order, 3, out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out) as f:
                lines = [json.loads(line) for line in f]
            self.assertIn("date", lines[0]["context"])
            runs = lines[1:]
            self.assertEqual([(r["round"], r["name"].split("/")[0]) for r in runs],
                             [(0, "BM_SortRecordset"), (0, "BM_SortStd"), (0, "BM_Read1MSqliteApi"),
                              (1, "BM_Read1MSqliteApi"), (1, "BM_SortStd"), (1, "BM_SortRecordset"),
                              (2, "BM_SortRecordset"), (2, "BM_SortStd"), (2, "BM_Read1MSqliteApi")])
            self.assertTrue(all(r["cpu_time"] > 0 and r["iterations"] > 0 for r in runs))
            self.assertTrue(all("MB" in r for r in runs if r["name"].startswith("BM_Read1M")))

    def test_a_name_no_benchmark_has_fails_the_run(self):
        with tempfile.TemporaryDirectory() as d:
            result = self.run_bench(["BM_SortStd", "BM_NoSuchThing"], 2, os.path.join(d, "db.rounds"))
            self.assertEqual(result.returncode, 1)
            self.assertIn("no benchmark named BM_NoSuchThing", result.stderr)

    def test_the_page_takes_each_ratio_within_its_round(self):
        page = perfpage()
        with tempfile.TemporaryDirectory() as d:
            # Round 0 at the fast speed, round 1 at the slow one: the ratio of the medians mixes them.
            runs = [{"context": {"date": "2026-01-01T00:00:00+00:00", "num_cpus": 8}}]
            for rnd, mine, ref in ((0, 10.0, 8.0), (1, 20.0, 16.0), (2, 11.0, 8.0)):
                runs.append({"round": rnd, "name": "BM_SortRecordset", "run_name": "BM_SortRecordset",
                             "cpu_time": mine, "real_time": mine, "time_unit": "ms", "iterations": 1})
                runs.append({"round": rnd, "name": "BM_SortStd", "run_name": "BM_SortStd",
                             "cpu_time": ref, "real_time": ref, "time_unit": "ms", "iterations": 1})
            with open(os.path.join(d, "db.rounds"), "w") as f:
                f.write("\n".join(json.dumps(r) for r in runs) + "\n")
            r = page.Results(d)
            self.assertEqual(r.ratios("db", "BM_SortRecordset", "BM_SortStd"), [1.25, 1.25, 1.375])
            ratio, each = page.paired(r, "db", "BM_SortRecordset", "BM_SortStd")
            self.assertEqual(ratio, 1.25)
            page.VERDICTS.clear()
            self.assertEqual(page.verdict("t", "w", ratio, 1.3, each=each), "on the median (1 of 3 rounds over)")
            self.assertEqual(page.verdict("t", "w", ratio, 1.5, each=each), "yes")
            self.assertEqual(page.verdict("t", "w", ratio, 1.2, each=each), "**no**")


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--bench", required=True)
    p.add_argument("--root", required=True)
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
