/*
 * Maps errno values from file operations to short Korean sentences, and gets such a value out of a
 * std::system_error. Any other value or exception gives an empty string, so callers fall back to
 * the technical detail.
 */
#include "platform/ErrorCause.h"

#include <cerrno>
#include <system_error>

namespace tw::platform {

std::string ErrnoCause(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "디스크 공간이 부족합니다.";
    case EACCES:
    case EPERM:
        return "파일이나 폴더에 쓸 권한이 없습니다.";
    case EROFS:
        return "읽기 전용 디스크에는 쓸 수 없습니다.";
    case EBUSY:
    case ETXTBSY:
        return "다른 프로그램이 파일을 사용하고 있습니다.";
    case EFBIG:
        return "파일 크기 제한을 넘었습니다.";
    case ENAMETOOLONG:
        return "파일 이름이 너무 깁니다.";
    case ENOENT:
    case ENOTDIR:
        return "폴더가 없습니다.";
    case EISDIR:
        return "같은 이름의 폴더가 있습니다.";
    case EIO:
        return "디스크를 읽거나 쓰는 중 오류가 발생했습니다.";
    default:
        return {};
    }
}

std::string ExceptionCause(const std::exception& e) {
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    if (!system) return {};
    const std::error_category& category = system->code().category();
    // Only the generic and system categories hold errno values; a code from another category could
    // share a number with an unrelated errno.
    if (category != std::generic_category() && category != std::system_category()) return {};
    return ErrnoCause(system->code().value());
}

} // namespace tw::platform
