/*
 * Keeps one process-wide reporter slot, first holding the message-box reporter, through which
 * every catalogue diagnostic passes.
 */
#include "catalogue/catalogue_diagnostic.h"

#include "framework/prompt.h"

CatalogueReporter& CatalogueDiagnostics()
{
    static CatalogueReporter reporter = ShowCatalogueDiagnostic;
    return reporter;
}

bool ShowCatalogueDiagnostic(const CatalogueDiagnostic& diagnostic)
{
    Prompt(diagnostic.text, MB_OK | MB_ICONEXCLAMATION);
    // False ends the load once the box is closed.
    return false;
}

bool ReportCatalogue(const CatalogueDiagnostic& diagnostic)
{
    return CatalogueDiagnostics()(diagnostic);
}
