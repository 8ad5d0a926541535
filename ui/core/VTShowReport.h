#pragma once

#include "reports/gui/TPDFViewer.h"

class QWidget;
class TReportBase;
struct TCalcFlags;

// The one way an editor puts a printed report in front of the user: the report is printed into the
// temporary folder and opened with the desktop's PDF viewer. A report that cannot be read or
// printed is not shown at all; the user is told why instead.
namespace VTShowReport {

// True when the viewer was asked to open the finished file.
bool Show(TReportBase &report, const TCalcFlags &flags, QWidget *parent);

// Replaces the desktop's viewer (tests); an empty opener restores the default.
void setOpener(TPDFViewer::Opener opener);

} // namespace VTShowReport
