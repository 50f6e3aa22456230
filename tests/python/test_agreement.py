# The module gives velorn-calc's figures to the last printed digit: the same
# inputs through both, the module's numbers written with format_fixed as the
# command writes them, on a table of cases and on thousands of random ones.
import json

import pytest

import velorn
from conftest import calc_rows, random_bases, run_calc

fixed = velorn.format_fixed

# (name, module keywords, the same as velorn-calc options)
CONDITIONS = [
    ("defaults", {}, []),
    ("no-magnesium", {"mv": 20, "dv": 0, "dntp": 0, "dna": 250}, ["--mv", "20", "--dv", "0", "--dntp", "0", "--dna", "250"]),
    ("additives", {"dv": 3, "dntp": 0.8, "dmso": 5, "dmso_factor": 0.5, "formamide": 0.5},
     ["--dv", "3", "--dntp", "0.8", "--dmso", "5", "--dmso-factor", "0.5", "--formamide", "0.5"]),
    ("warm-and-salty", {"mv": 200.5, "dna": 1000, "temp": 60}, ["--mv", "200.5", "--dna", "1000", "--temp", "60"]),
]
CONDITION_IDS = [c[0] for c in CONDITIONS]

# Sequences that show one thing each, before the random ones.
TM_CASES = [
    "AGCTTGCATGCCTGCAGGTC",  # the command's documented row
    "GC",  # shortest duplex
    "acgtacgtacgt",  # lower case
    "ACGUACGUACGU",  # U read as T
    "AC GT\tAC GT",  # blanks dropped
    "GCGCGCGC",  # self-complementary: the whole strand concentration
    "AAAAAAAAAAAAAAAAAAAA",  # no G or C
    "GATTACA" * 30,  # long, past any structure limit
]

STRUCTURE_CASES = [
    "GGGGAAAACCCCAAAAGGGG",  # a hairpin
    "GGGGGGAAAACCCCCC",  # stem and tetraloop
    "ACGTACGT",  # self-complementary
    "A",  # one base
    "AAAAAAAAAA",  # nothing pairs
    "CGCGAATTCGCG" * 5,  # sixty bases, the longest
]


def hairpin_like(rng):
    """A random sequence, often with a stem that folds back on itself."""
    if rng.random() < 0.5:
        return random_bases(rng, 1, 60)
    stem = random_bases(rng, 3, 12)
    loop = random_bases(rng, 3, 8)
    back = stem[::-1].translate(str.maketrans("ACGT", "TGCA"))
    return (random_bases(rng, 0, 10) + stem + loop + back + random_bases(rng, 0, 10))[:60]


def degenerate_like(rng):
    """A random primer, sometimes with up to five IUPAC ambiguity letters."""
    seq = list(random_bases(rng, 2, 80, "ACGTacgu"))
    if rng.random() < 0.3:
        for _ in range(rng.randint(1, 5)):
            seq[rng.randrange(len(seq))] = rng.choice("RYSWKMBDHVNrn")
    return "".join(seq)


DEGENERATE_CASES = ["ACGTNACGT", "RYSWKMBDHVN", "nnnnnnnnnn", "GCRGC", "ACGTACGTNN" * 2]


def cell(value):
    return "" if value is None else fixed(value)


@pytest.mark.parametrize("table", ["santalucia", "santalucia2004", "breslauer"])
@pytest.mark.parametrize("correction", ["santalucia", "schildkraut", "owczarzy"])
@pytest.mark.parametrize("name,keywords,options", CONDITIONS, ids=CONDITION_IDS)
def test_duplex_equals_tm_command(rng, name, keywords, options, table, correction):
    seqs = TM_CASES + DEGENERATE_CASES + [degenerate_like(rng) for _ in range(600)]
    rows = calc_rows(["tm", *options, "--table", table, "--salt-correction", correction], seqs)
    tm_keywords = {k: v for k, v in keywords.items() if k != "temp"}
    tms = velorn.tm(seqs, table=table, salt_correction=correction, **tm_keywords)
    duplexes = velorn.duplex(seqs, table=table, salt_correction=correction, **keywords)
    ranges = velorn.tm_range(seqs, table=table, salt_correction=correction, **tm_keywords)
    degenerate = 0
    for seq, row, tm, duplex, (low, high) in zip(seqs, rows, tms, duplexes, ranges):
        assert (fixed(low), fixed(high)) == (row["tm_min"], row["tm_max"]), seq
        if duplex is None:
            assert tm is None and (row["tm"], row["dh"], row["ds"], row["dg"]) == ("",) * 4, seq
            degenerate += 1
            continue
        assert (fixed(tm), fixed(duplex.tm)) == (row["tm"], row["tm"]), seq
        assert (fixed(duplex.dh), fixed(duplex.ds), fixed(duplex.dg)) == (
            row["dh"], row["ds"], row["dg"]), seq
        assert velorn.tm(seq, table=table, salt_correction=correction, **tm_keywords) == tm
        assert (low, high) == (tm, tm)
    assert degenerate > 100


def structure_fields(structure):
    if structure is None:
        return ("", "", "")
    return (fixed(structure.dg), fixed(structure.tm), str(structure))


@pytest.mark.parametrize("rank", ["tm", "dg"])
@pytest.mark.parametrize("name,keywords,options", CONDITIONS, ids=CONDITION_IDS)
def test_hairpin_equals_hairpin_command(rng, name, keywords, options, rank):
    seqs = STRUCTURE_CASES + [hairpin_like(rng) for _ in range(1500)]
    rows = calc_rows(["hairpin", *options, "--rank", rank], seqs)
    found = 0
    for seq, row, structure in zip(seqs, rows, velorn.hairpin(seqs, rank=rank, **keywords)):
        assert structure_fields(structure) == (row["dg"], row["tm"], row["structure"]), seq
        found += structure is not None
    assert found > 300  # the random set does fold


def test_structure_drawing_equals_json_lines(rng):
    seqs = STRUCTURE_CASES + [hairpin_like(rng) for _ in range(200)]
    _, out, _ = run_calc(["hairpin", "--format", "json"], "".join(s + "\n" for s in seqs))
    forming = 0
    for row, structure in zip(json.loads(out), velorn.hairpin(seqs)):
        assert (structure.drawing if structure else []) == (row["structure"] or []), row["seq"]
        assert (structure.forms if structure else False) == row["forms"], row["seq"]
        forming += row["forms"]
    assert forming > 20
    # forms is false for a structure found below 0 C: weak self-dimers have them.
    firsts = [random_bases(rng, 15, 30) for _ in range(300)]
    _, out, _ = run_calc(["dimer", "--format", "json"], "".join(f"{a}\t{a}\n" for a in firsts))
    forms = [s.forms if s else False for s in velorn.dimer(firsts, firsts)]
    assert forms == [row["forms"] for row in json.loads(out)]
    assert not all(forms)


@pytest.mark.parametrize("rank", ["tm", "dg"])
@pytest.mark.parametrize("mode", ["any", "end1", "end2"])
@pytest.mark.parametrize("name,keywords,options", CONDITIONS, ids=CONDITION_IDS)
def test_dimer_equals_dimer_command(rng, name, keywords, options, mode, rank):
    firsts = [s for s in STRUCTURE_CASES] + [random_bases(rng, 1, 60) for _ in range(700)]
    seconds = list(reversed(STRUCTURE_CASES)) + [
        f if rng.random() < 0.3 else random_bases(rng, 1, 60) for f in firsts[len(STRUCTURE_CASES):]
    ]
    rows = calc_rows(["dimer", *options, "--mode", mode, "--rank", rank],
                     [f"{a}\t{b}" for a, b in zip(firsts, seconds)])
    dimers = velorn.dimer(firsts, seconds, mode=mode, rank=rank, **keywords)
    for a, b, row, structure in zip(firsts, seconds, rows, dimers):
        assert dimer_fields(structure) == tuple(row[c] for c in DIMER_COLUMNS), (a, b)
    # One call per pair gives the same.
    for a, b, structure in list(zip(firsts, seconds, dimers))[:50]:
        assert dimer_fields(velorn.dimer(a, b, mode=mode, rank=rank, **keywords)) == dimer_fields(
            structure)


DIMER_COLUMNS = ["dg", "tm", "structure", "start1", "end1", "start2", "end2"]


def dimer_fields(structure):
    if structure is None:
        return ("",) * len(DIMER_COLUMNS)
    return structure_fields(structure) + tuple(
        str(p) for p in (structure.start1, structure.end1, structure.start2, structure.end2))


@pytest.mark.parametrize("mode", ["any", "end1", "end2"])
def test_a_primer_against_a_long_template_equals_dimer_command(rng, mode):
    pairs = []
    for length in (61, 300, 1000, 3000, 10000):
        for _ in range(3):
            primer = random_bases(rng, 15, 30)
            site = primer[::-1].translate(str.maketrans("ACGT", "TGCA"))
            template = random_bases(rng, length, length)
            at = rng.randrange(length - len(site))
            template = template[:at] + site + template[at + len(site):]
            pairs.append((primer, template) if rng.random() < 0.5 else (template, primer))
    rows = calc_rows(["dimer", "--mode", mode], [f"{a}\t{b}" for a, b in pairs])
    dimers = velorn.dimer([a for a, _ in pairs], [b for _, b in pairs], mode=mode)
    for (a, b), row, structure in zip(pairs, rows, dimers):
        assert dimer_fields(structure) == tuple(row[c] for c in DIMER_COLUMNS), (len(a), len(b))


CHECK_FLOATS = ["gc", "tm", "hairpin_dg", "hairpin_tm", "self_any_dg", "self_any_tm",
                "self_end_dg", "self_end_tm", "tm_min", "tm_max", "end_stability"]


@pytest.mark.parametrize("table,anneal", [("santalucia", None), ("santalucia2004", 58.5),
                                          ("breslauer", 45)])
@pytest.mark.parametrize("name,keywords,options", CONDITIONS, ids=CONDITION_IDS)
def test_check_equals_check_command(rng, name, keywords, options, table, anneal):
    seqs = [s for s in STRUCTURE_CASES if len(s) > 1] + TM_CASES[:-1] + DEGENERATE_CASES + [
        "GAAGGTGAAGGTCGGAGTC",  # self-dimers found below 0 C: empty cells
    ] + [
        hairpin_like(rng) if rng.random() < 0.5 else degenerate_like(rng)[:60] for _ in range(1500)
    ]
    seqs = [s for s in seqs if len(s.replace(" ", "").replace("\t", "")) >= 2]
    extra = [] if anneal is None else ["--anneal", str(anneal)]
    rows = calc_rows(["check", *options, "--table", table, *extra], seqs)
    table_ = velorn.check(seqs, table=table, anneal=anneal, **keywords)
    floats = CHECK_FLOATS + ([] if anneal is None else ["bound"])
    amounts = ["nmol_per_od", "ug_per_od"]
    assert list(table_) == ["seq", "len"] + floats + ["ext260"] + amounts
    assert list(rows[0]) == ["name", "seq", "len"] + floats + ["ext260"] + amounts
    empty = 0
    for i, row in enumerate(rows):
        assert table_["seq"][i] == row["seq"]
        assert str(table_["len"][i]) == row["len"]
        for column in floats + amounts:
            assert cell(table_[column][i]) == row[column], (seqs[i], column)
        ext = table_["ext260"][i]
        assert ("" if ext is None else fixed(ext, 0)) == row["ext260"], seqs[i]
        empty += row["tm"] == "" or row["self_any_dg"] == ""
    assert empty > 100


# Typed text as the Oligo page takes it: IUPAC letters in either case, U,
# blanks, parenthesised groups and bytes the page drops.
OLIGO_CASES = [
    "AGCTTGCATGCCTGCAGGTC",
    "ACGTNACGT",
    "(AG)CCTTTAGGG",
    "xyz",
    "",
    "   ",
    "A",
    "nnnnnnnnnnnnnnnnnnnn",
    "ACG(T)(ACGT)()GG",
]


@pytest.mark.parametrize("salt,primer", [(50, 250), (12.5, 1000), (1000, 0.5)])
def test_oligo_equals_oligo_command(rng, salt, primer):
    seqs = OLIGO_CASES + [random_bases(rng, 0, 40, "ACGTACGTacgtMRWSYKVHDBNu ()X-") for _ in range(2000)]
    options = ["oligo", "--salt", repr(float(salt)), "--primer", repr(float(primer))]
    plain = calc_rows(options, seqs)
    ranged = calc_rows(options + ["--range"], seqs)
    for seq, row, ranged_row, o in zip(seqs, plain, ranged, velorn.oligo(seqs, salt, primer)):
        assert (o.seq_iupac, o.rev, fixed(o.mw, 2), str(o.mec), str(o.len), fixed(o.gc, 1),
                str(o.gcgchecksum), o.melt) == (
            row["seq_iupac"], row["rev"], row["mw"], row["mec"], row["len"], row["gc"],
            row["gcgchecksum"], row["melt"]), seq
        assert o.melt_range == ranged_row["melt"], seq
        if o.tm is not None:
            assert fixed(o.tm) == o.melt
        if o.tm_range is not None:
            low, high = o.tm_range
            assert o.melt_range in (f"{fixed(low)} - {fixed(high)}", fixed(low))


# Inputs velorn-calc refuses, with the reason the module gives as well.
BAD_INPUTS = [
    ("tm", "ACGXT"),
    ("tm", "ACG-T"),
    ("tm", "N" * 11),  # too degenerate
    ("check", "ACGT NNNNN NNNNNN TT"),  # 4^11 variants
    ("check", "ACGXT"),
    ("hairpin", "ACGNT"),  # hairpin takes no degenerate letters
    ("tm", "A"),
    ("check", "A" * 61),
    ("check", "A"),
    ("hairpin", "AC-GT"),
    ("hairpin", "  "),
]


@pytest.mark.parametrize("command,seq", BAD_INPUTS)
def test_errors_equal_the_command_reasons(command, seq):
    status, _, err = run_calc([command, "ACGT", seq], check=False)
    assert status == 1
    prefix = "velorn-calc: argument 2: "
    assert err.startswith(prefix)
    with pytest.raises(velorn.SequenceError) as raised:
        getattr(velorn, command)(["ACGT", seq])
    assert str(raised.value) == "index 1: " + err[len(prefix):].rstrip("\n")
    assert raised.value.index == 1


# Each condition at the ends of velorn-calc's range for it and past them:
# the module refuses exactly what the command refuses, with the same words
# naming the keyword instead of the option.
RANGES = {"mv": (0, 5000), "dv": (0, 1000), "dntp": (0, 1000), "dna": (0.001, 1e6),
          "dmso": (0, 100), "dmso_factor": (0, 2), "formamide": (0, 25), "temp": (0, 100)}


@pytest.mark.parametrize("keyword", list(RANGES))
def test_condition_ranges_equal_the_commands(keyword):
    low, high = RANGES[keyword]
    values = [low, high, low - 1e-9, high * 1.0000001, -5, 1e308, 5e-324, -1e-7, 2.5e17]
    option = "--" + keyword.replace("_", "-")
    for value in values:
        # dv past dntp is what the cations check wants in range; keep mv for the cations.
        status, out, err = run_calc(["check", option, repr(float(value)), "ACGTACGTAC"], check=False)
        if status == 0:
            table = velorn.check("ACGTACGTAC", **{keyword: value})
            row = calc_rows(["check", option, repr(float(value))], ["ACGTACGTAC"])[0]
            assert cell(table["tm"]) == row["tm"], value
            velorn.Conditions(**{keyword: value})
            continue
        prefix = f"velorn-calc: {option}: "
        assert err.startswith(prefix), (value, err)
        for call in (lambda: velorn.check("ACGTACGTAC", **{keyword: value}),
                     lambda: velorn.Conditions(**{keyword: value})):
            with pytest.raises(ValueError) as raised:
                call()
            assert str(raised.value) == keyword + ": " + err[len(prefix):].rstrip("\n"), value


def test_anneal_range_equals_the_commands():
    for value in (-273.15, 1000, 60):
        row = calc_rows(["check", "--anneal", repr(float(value))], ["ACGTACGTACGTAC"])[0]
        assert cell(velorn.check("ACGTACGTACGTAC", anneal=value)["bound"]) == row["bound"]
    for value in (-273.2, 1000.01):
        assert run_calc(["check", "--anneal", repr(value), "ACGTACGTAC"], check=False)[0] != 0
        with pytest.raises(ValueError, match="^anneal: "):
            velorn.check("ACGTACGTAC", anneal=value)


# Pairs dimer refuses, and the side the module names for the command's words.
BAD_PAIRS = [
    ("A" * 61, "C" * 61, "seq1, seq2", ""),
    ("ACGT", "A" * 10001, "seq2", "second sequence: "),
    ("G" * 10001, "ACGT", "seq1", "first sequence: "),
    ("ACGNT", "ACGT", "seq1", "first sequence: "),
    ("ACGT", "AC XT", "seq2", "second sequence: "),
]


@pytest.mark.parametrize("seq1,seq2,label,side", BAD_PAIRS, ids=[str(i) for i in range(len(BAD_PAIRS))])
def test_dimer_errors_equal_the_command_reasons(seq1, seq2, label, side):
    status, _, err = run_calc(["dimer"], f"{seq1}\t{seq2}\n", check=False)
    prefix = "velorn-calc: line 1: " + side
    assert status == 1 and err.startswith(prefix), err
    with pytest.raises(velorn.SequenceError) as raised:
        velorn.dimer(["ACGT", seq1], ["ACGT", seq2])
    assert str(raised.value) == f"{label} at index 1: " + err[len(prefix):].rstrip("\n")


def boulder_records(text):
    """velorn-calc design's output as a list of records, each a list of (tag, value)."""
    records, current = [], []
    for line in text.split("\n"):
        if line == "=":
            records.append(current)
            current = []
        elif line:
            tag, _, value = line.partition("=")
            current.append((tag, value))
    assert current == []
    return records


def design_records(rng):
    """Records that exercise the persisting settings, targets, oligos and failures."""
    records = [{"PRIMER_PRODUCT_SIZE_RANGE": "75-150 150-250", "PRIMER_EXPLAIN_FLAG": 1,
                "SEQUENCE_ID": "first", "SEQUENCE_TEMPLATE": random_bases(rng, 300, 300)}]
    for i in range(24):
        record = {"SEQUENCE_ID": f"t{i}", "SEQUENCE_TEMPLATE": random_bases(rng, 150, 600)}
        if i % 4 == 1:
            record["SEQUENCE_TARGET"] = "60,20"
        if i == 6:
            record["PRIMER_OPT_TM"] = 61.5  # persists from here on
            record["PRIMER_PICK_INTERNAL_OLIGO"] = True
        if i == 12:
            record["SEQUENCE_TEMPLATE"] = "ACGTXACGT"  # PRIMER_ERROR, the run goes on
        if i == 15:
            record["PRIMER_TASK"] = "pick_primer_list"
        records.append(record)
    return records


def test_design_equals_design_command(rng):
    records = design_records(rng)
    text = "".join("".join(f"{k}={int(v) if isinstance(v, bool) else v}\n" for k, v in r.items())
                   + "=\n" for r in records)
    status, out, _ = run_calc(["design"], text, check=False)
    assert status == 1  # one record fails
    expected = boulder_records(out)
    assert len(expected) == len(records)
    designed = velorn.design(records)
    assert [list(d.items()) for d in designed] == expected
    assert velorn.design(text, threads=1) == designed
    assert "PRIMER_ERROR" in designed[13] and "PRIMER_PAIR_0_PENALTY" in designed[3]
    # One record by keywords, as the same record alone gives it.
    first = dict(records[0])
    template = first.pop("SEQUENCE_TEMPLATE")
    assert velorn.design(template=template, **first) == designed[0]
    assert velorn.design(records[0]) == designed[0]


def test_design_refuses_what_would_break_a_record():
    for tags, error in [({"A=B": "1"}, ValueError), ({"SEQUENCE_ID": "a\nPRIMER_TASK=x"}, ValueError),
                        ({"SEQUENCE_ID": ["a"]}, TypeError), ({"": "x"}, ValueError)]:
        with pytest.raises(error):
            velorn.design(template="ACGTACGTACGTACGTACGTACGT", **tags)
    with pytest.raises(TypeError):
        velorn.design([{"SEQUENCE_TEMPLATE": "ACGT"}], template="ACGT")
    with pytest.raises(TypeError):
        velorn.design()
