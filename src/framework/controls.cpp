#include "framework/controls.h"

bool CImageList::LoadBitmap(UINT id, int width, COLORREF transparent)
{
    Destroy();
    m_list = ImageList_LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), width, 0, transparent,
                                  IMAGE_BITMAP, LR_CREATEDIBSECTION);
    return m_list != nullptr;
}

void CImageList::Destroy()
{
    if (m_list)
        ImageList_Destroy(m_list);
    m_list = nullptr;
}
