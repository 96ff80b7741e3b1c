#include <cerrno>

#include "platform/errors.h"

namespace lw {

// errno values as every C library has them, the POSIX one and the one under
// the Windows build alike; the tests' memory disk speaks them too.
int CreateErrorCode(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return code::kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return code::kIllegalFileName;
    case EACCES:
    case EPERM:
    case EISDIR:
      return code::kAccessDenied;
    case EMFILE:
    case ENFILE:
      return code::kTooManyFiles;
    case ENOMEM:
      return code::kNotEnoughMemory;
    case EROFS:
      return code::kWriteProtected;
    default:
      return code::kOtherError;
  }
}

int WriteErrorCode(int e) {
  switch (e) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return code::kDiskFull;
    case EIO:
      return code::kDeviceError;
    default:
      return code::kOtherError;
  }
}

}  // namespace lw
