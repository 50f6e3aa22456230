#pragma once

// What the Design window asks for, as the Boulder-IO record velorn-calc
// design (and primer3_core) reads, and the run of that record through the
// very reader, design and writer of the command. Going through the record
// keeps the window, its saved file and the command in step: a design saved
// from the window runs again to the same bytes. Standard library only, so
// the window's worker thread runs it without touching Qt.

#include <string>
#include <vector>

#include "core/design/design.h"
#include "io/boulder_io.h"
#include "ui/primer_check/primer_analysis.h"

namespace velorn::design_window {

// The window's fields. Sizes in bases, Tm in °C, GC in percent; the
// conditions are Primer check's (their annealing temperature does not enter
// a design: its limits are on structure Tm).
struct DesignFields {
  int productMin = 100, productMax = 300;
  int sizeMin = 18, sizeOpt = 20, sizeMax = 27;
  double tmMin = 57, tmOpt = 60, tmMax = 63;
  double gcMin = 20, gcOpt = 50, gcMax = 80;
  int pairs = 5;
  bool pickInternal = false;
  primer_check::ThermoSettings conditions;
};

// The template and the stretches marked on it (0-based, as design::Interval).
struct DesignTemplate {
  std::string id;     // the FASTA name, or empty
  std::string bases;  // upper case A, C, G, T, N
  std::vector<design::Interval> targets;
  std::vector<design::Interval> excluded;
};

// The Boulder-IO record: SEQUENCE_* tags, then every PRIMER_* tag the
// fields set, then "=". Lines end with LF.
std::string RecordText(const DesignFields& fields, const DesignTemplate& templ);

// The Tm formula the record can name: primer3's tags know the 1998 and 1986
// tables only, so a design under the 2004 table uses 1998's.
bool TableIsKept(const primer_check::ThermoSettings& conditions);

// One record designed as velorn-calc design does it.
struct DesignOutcome {
  std::vector<std::string> errors;    // PRIMER_ERROR's parts; empty when it ran
  std::vector<std::string> warnings;  // PRIMER_WARNING's parts
  design::Settings settings;
  design::Result result;
  std::string output;  // the command's output record, byte for byte
};
DesignOutcome RunRecord(const std::string& recordText);

// The figures of one returned pair as the window shows and exports them.
// Positions are 1-based, first and last base on the template.
struct PairRow {
  int rank = 0;  // 1 for the best
  double penalty = 0;
  struct Oligo {
    bool present = false;
    std::string sequence;
    int first = 0, last = 0;  // 1-based
    double tm = 0, gc = 0;
  } left, right, internal;
  int productSize = 0;
  std::string worst;  // "left hairpin 38.21 °C", or "none"
  double worstTm = 0;
};
std::vector<PairRow> PairRows(const design::Result& result);

// The table as tab-separated lines (header first) and as CSV lines (core/csv.h's
// field writer; the sequences are text, the figures figures).
std::vector<std::string> TsvLines(const std::vector<PairRow>& rows, bool internal);
std::vector<std::string> CsvLines(const std::vector<PairRow>& rows, bool internal);

// "12.30": two decimals, as the command's figures.
std::string Fixed2(double value);

}  // namespace velorn::design_window
