#pragma once
// The product version the About box and window titles show.
#define PRODUCT_VERSION_MAJOR 1
#define PRODUCT_VERSION_MINOR 0
#define PRODUCT_VERSION_BUILD 0
#define PRODUCT_VERSION_REVISION 1
#define PRODUCT_VERSION_TEXT "1.0.0.1"
