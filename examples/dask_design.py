#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Run a velorn-calc command over many records on a Dask cluster.

    dask_design.py [--scheduler ADDRESS | --workers N] [--records N]
                   [--velorn-calc PATH] COMMAND [OPTION...] < INPUT > OUTPUT

The input (lines, FASTA records, or Boulder-IO records for design) is cut
into pieces of --records records; each piece goes to a worker, which runs
`velorn-calc COMMAND OPTION...` on it; the outputs are written in input
order, joined as one run writes them: one header for TSV and CSV, one array
for JSON, records one after another for Boulder-IO. The output is the same,
byte for byte, as `velorn-calc COMMAND OPTION... < INPUT`.

For design, whose PRIMER_* tags persist from record to record, each piece
starts with the earlier records that set such tags, so that it sees the
settings one run would; their output is dropped (and they are designed
again, once per piece). A record with an error gives its PRIMER_ERROR and
exit status 1, as in one run.

Without --scheduler a cluster of --workers processes starts on this machine;
with it, the same code runs on that cluster (velorn-calc installed on every
worker). Dask does the scheduling; this script only cuts and joins.

Workers that share a machine each run one velorn-calc: give `--threads 1`
among the options of table commands, or the workers compete for the cores.
"""
import argparse
import subprocess
import sys

# Commands whose input and output are Boulder-IO records rather than lines
# and tables.
BOULDER_COMMANDS = {"design"}


def input_kind(command, data):
    """How the input divides into records: 'boulder', 'fasta' or 'lines'."""
    if command in BOULDER_COMMANDS:
        return "boulder"
    return "fasta" if data[:1] == b">" else "lines"


def split_records(data, kind, per_piece):
    """Pieces of PER_PIECE records each, cut only between records.

    A record is a line ('lines'), a '>' header with the lines after it
    ('fasta'), or the lines up to and including a line '=' ('boulder').
    Joined again the pieces give DATA exactly.
    """
    lines = data.splitlines(keepends=True)
    pieces, current, records = [], [], 0

    def close():
        nonlocal current, records
        if current:
            pieces.append(b"".join(current))
        current, records = [], 0

    for line in lines:
        if kind == "fasta" and line.startswith(b">"):
            if records == per_piece:
                close()
            records += 1
        current.append(line)
        if kind == "lines" or (kind == "boulder" and line.rstrip(b"\r\n") == b"="):
            records += 1
            if records == per_piece:
                close()
    close()
    return pieces


def output_format(options, default):
    """The --format among velorn-calc's options (DEFAULT when none is given)."""
    fmt = default
    for i, option in enumerate(options):
        if option == "--format" and i + 1 < len(options):
            fmt = options[i + 1]
        elif option.startswith("--format="):
            fmt = option.split("=", 1)[1]
    return fmt.lower()


def join_outputs(outputs, kind, fmt):
    """The outputs of the pieces, in order, as one run over all of them writes them."""
    if kind == "boulder":
        return b"".join(outputs)
    if fmt == "json":
        rows = []
        for out in outputs:
            body = out.strip()
            if not (body.startswith(b"[") and body.endswith(b"]")):
                raise ValueError("a piece's output is not a JSON array")
            body = body[1:-1].strip(b"\n")
            if body:
                rows.append(body)
        return b"[]\n" if not rows else b"[\n" + b",\n".join(rows) + b"\n]\n"
    # TSV and CSV: every piece starts with the same header line.
    joined = []
    for i, out in enumerate(outputs):
        joined.append(out if i == 0 else out.split(b"\n", 1)[1] if b"\n" in out else b"")
    return b"".join(joined)


def boulder_records(data):
    """The records of Boulder-IO text, each with its closing '=' line."""
    return split_records(data, "boulder", 1)


def settings_records(records):
    """The records that set a persisting tag (PRIMER_*), in order: applied in
    that order they give the settings in force after all of RECORDS."""
    return [r for r in records if any(line.startswith(b"PRIMER_") for line in r.splitlines())]


def run_piece(velorn_calc, args, piece, context=b"", context_records=0):
    """Runs on a worker: velorn-calc ARGS with CONTEXT then PIECE as its input.

    The output of the CONTEXT_RECORDS records of CONTEXT (Boulder-IO records
    given again so that the piece starts with the settings in force) is
    dropped."""
    done = subprocess.run([velorn_calc, *args], input=context + piece, capture_output=True,
                          check=False)
    out = done.stdout
    if context_records:
        out = b"".join(boulder_records(out)[context_records:])
    return done.returncode, out, done.stderr


def run(client, velorn_calc, command, options, data, per_piece):
    """(output, status) of COMMAND over DATA, as one run gives them.

    RuntimeError naming the piece when a piece fails as a whole. For design a
    status of 1 with output means records with errors (PRIMER_ERROR), as in
    one run: the outputs are joined and the status kept."""
    kind = input_kind(command, data)
    fmt = output_format(options, "boulder" if kind == "boulder" else "tsv")
    if kind == "boulder" and fmt != "boulder":
        raise RuntimeError("design output is joined as Boulder-IO records: give --format boulder")
    pieces = split_records(data, kind, per_piece)
    if not pieces:
        pieces = [b""]  # the header (or empty array) one run writes for no input
    args = [command, *options]
    # PRIMER_* tags persist from record to record: each piece of design input
    # starts with the earlier records that set them, their output dropped.
    contexts, earlier = [], []
    for piece in pieces:
        context = settings_records(earlier) if kind == "boulder" else []
        contexts.append(context)
        if kind == "boulder":
            earlier.extend(boulder_records(piece))
    futures = [
        client.submit(run_piece, velorn_calc, args, piece, b"".join(context), len(context),
                      pure=False)
        for piece, context in zip(pieces, contexts)
    ]
    outputs, status = [], 0
    for number, future in enumerate(futures):
        piece_status, out, err = future.result()
        if piece_status != 0 and not (kind == "boulder" and piece_status == 1 and out):
            first = number * per_piece + 1
            raise RuntimeError(
                f"records {first} to {first + per_piece - 1}: {err.decode(errors='replace').strip()}"
            )
        if err:
            sys.stderr.buffer.write(err)
        status = max(status, piece_status)
        outputs.append(out)
    return join_outputs(outputs, kind, fmt), status


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Run velorn-calc COMMAND over many records on a Dask cluster; the output "
        "equals one velorn-calc run's.",
        usage="%(prog)s [--scheduler ADDRESS | --workers N] [--records N] [--velorn-calc PATH] "
        "COMMAND [OPTION...] < INPUT > OUTPUT",
    )
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="address of a running Dask scheduler")
    where.add_argument("--workers", type=int, default=4,
                       help="processes of a cluster on this machine (default 4)")
    parser.add_argument("--records", type=int, default=1000,
                        help="records per piece of work (default 1000)")
    parser.add_argument("--velorn-calc", default="velorn-calc", dest="velorn_calc",
                        help="the program on the workers (default: velorn-calc on PATH)")
    parser.add_argument("--input", help="input file (default: standard input)")
    parser.add_argument("command", help="velorn-calc command: check, tm, hairpin, design, ...")
    parser.add_argument("options", nargs=argparse.REMAINDER, help="its options")
    args = parser.parse_args(argv)
    if args.records < 1 or (args.scheduler is None and args.workers < 1):
        parser.error("--records and --workers are at least 1")

    from dask.distributed import Client, LocalCluster

    if args.input:
        with open(args.input, "rb") as f:
            data = f.read()
    else:
        data = sys.stdin.buffer.read()
    if args.scheduler:
        client, cluster = Client(args.scheduler), None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        output, status = run(client, args.velorn_calc, args.command, args.options, data,
                             args.records)
    except RuntimeError as failure:
        print(f"dask_design.py: {failure}", file=sys.stderr)
        return 1
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    sys.stdout.buffer.write(output)
    return status


if __name__ == "__main__":
    sys.exit(main())
