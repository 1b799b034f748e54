// Which decoder of the image library reads a picture file, checked before
// the library is let at it. Used by every place that decodes pictures.
#pragma once
#include <FreeImage.h>

namespace platform {

// The file's format by its content (else by its name), FIF_UNKNOWN when the
// library cannot read it or when its header would make the library misread
// it (see the .cpp).
FREE_IMAGE_FORMAT FindReadablePictureFormat(const char* path);

}  // namespace platform
