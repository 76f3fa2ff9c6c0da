#include "catalogue/install_object.h"

void CInstallObjectArray::Clear()
{
    *this = CInstallObjectArray();
}

const IndexList& CInstallObjectArray::Current() const
{
    switch (CurrentList) {
    case ListKind::Auto: return AutoList;
    case ListKind::Manual: return ManualList;
    default: return VisibleList;
    }
}
