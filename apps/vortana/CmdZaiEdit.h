#pragma once

class CliContext;
class QString;

// foods new|edit|units|unit-add|unit-delete|reset|delete|recalc: the ingredient master maintained
// without a window, through the same model as the ingredient windows.
bool isFoodsMaintenance(const QString &verb);
int runFoodsMaintenance(CliContext &ctx);
