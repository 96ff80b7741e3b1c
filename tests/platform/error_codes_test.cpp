/*
 * Checks the tables that turn an errno from creating or writing a file into the numeric code the
 * monitor reports.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errors.h"

namespace lw {
namespace {

TEST(ErrorCodes, CreatingMapsErrnoToTheMonitorsCodes) {
  struct Case {
    int errnoValue;
    int code;
  };
  const Case cases[] = {{ENOENT, 76}, {ENOTDIR, 76}, {ENAMETOOLONG, 53}, {EINVAL, 53}, {EILSEQ, 53},
                        {EACCES, 75}, {EPERM, 75},   {EISDIR, 75},       {EMFILE, 67}, {ENFILE, 67},
                        {ENOMEM, 7},  {EROFS, 70},   {EBUSY, 51},        {ENOSPC, 51}, {EIO, 51}};
  for (const Case& c : cases) EXPECT_EQ(CreateErrorCode(c.errnoValue), c.code) << c.errnoValue;
}

TEST(ErrorCodes, WritingMapsErrnoToTheMonitorsCodes) {
  struct Case {
    int errnoValue;
    int code;
  };
  // The step matters as well as the errno: EIO is 72 here but 51 on creating, and ENOENT is 51
  // here but 76 there.
  const Case cases[] = {{ENOSPC, 61},
#ifdef EDQUOT  // the Windows C library has no quotas
                        {EDQUOT, 61},
#endif
                        {EFBIG, 61},  {EIO, 72}, {EBADF, 51}, {ENOENT, 51}};
  for (const Case& c : cases) EXPECT_EQ(WriteErrorCode(c.errnoValue), c.code) << c.errnoValue;
}

}  // namespace
}  // namespace lw
