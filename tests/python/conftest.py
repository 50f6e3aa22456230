# Shared by the Python tests: the velorn-calc of the same build tree, run on
# the same inputs as the module, and its tables read back as text.
import csv
import io
import os
import random
import subprocess

import pytest

VELORN_CALC = os.environ.get("VELORN_CALC", "velorn-calc")


def run_calc(args, text="", check=True):
    """velorn-calc ARGS with TEXT on standard input: (status, stdout, stderr) as str."""
    done = subprocess.run(
        [VELORN_CALC, *args],
        input=text.encode("cp1252"),
        capture_output=True,
        check=False,
    )
    if check and done.returncode != 0:
        raise AssertionError(f"velorn-calc {' '.join(args)} failed: {done.stderr.decode()}")
    return done.returncode, done.stdout.decode("cp1252"), done.stderr.decode("cp1252")


def calc_rows(args, lines):
    """The rows of a TSV table velorn-calc gives for LINES, one row per line, as dicts."""
    _, out, _ = run_calc(args, "".join(line + "\n" for line in lines))
    rows = list(csv.DictReader(io.StringIO(out), delimiter="\t", quoting=csv.QUOTE_NONE))
    assert len(rows) == len(lines)
    return rows


def random_bases(rng, shortest, longest, alphabet="ACGT"):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(shortest, longest)))


@pytest.fixture
def rng():
    # A fixed start: a failure names its inputs and happens again.
    return random.Random(20240617)
