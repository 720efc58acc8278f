#pragma once

// The three export files of scored rounds, in menu order.
enum class ResultsFile { summaryCsv, arrowsCsv, json };
