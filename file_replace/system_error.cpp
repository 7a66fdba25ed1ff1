/*
 * Maps an errno value to the closing words of a save's message through one switch; a value without
 * a case falls through to its symbolic name or bare number.
 */
#include "file_replace/system_error.h"

#include <cerrno>
#include <cstring>

namespace file_replace {

// Works from its argument alone, since building strings may change errno: write_all copies errno
// first and restores it afterwards.
QString system_error_reason(int error, const QString& folder) {
    switch (error) {
        // This blames the folder, so refusal_reason answers EACCES and EPERM itself when a file's
        // permissions or attributes were refused.
        case EACCES: return QStringLiteral("no hay permiso para escribir en la carpeta '%1'").arg(folder);
        case EPERM: return QStringLiteral("el sistema no permite escribir en la carpeta '%1'").arg(folder);
        case EROFS: return QStringLiteral("la carpeta '%1' está en un disco de solo lectura").arg(folder);
        case ENOENT: return QStringLiteral("la carpeta '%1' no existe").arg(folder);
        case ENOTDIR: return QStringLiteral("una parte de la ruta de '%1' no es una carpeta").arg(folder);
        case EISDIR: return QStringLiteral("ya existe una carpeta con ese nombre");
        // write_all also passes ENOSPC for a write that returns 0, which sets no errno.
        case ENOSPC: return QStringLiteral("no queda espacio en el disco");
        case EDQUOT: return QStringLiteral("se ha agotado la cuota de disco");
        case EFBIG: return QStringLiteral("el archivo es demasiado grande para el disco");
        case EIO: return QStringLiteral("error de entrada/salida del disco");
        case ENAMETOOLONG: return QStringLiteral("la ruta es demasiado larga");
        case ELOOP: return QStringLiteral("hay demasiados enlaces simbólicos en la ruta");
        case EMFILE:
        case ENFILE: return QStringLiteral("hay demasiados archivos abiertos");
        case ENOMEM: return QStringLiteral("no hay memoria suficiente");
        case ETXTBSY:
        case EBUSY: return QStringLiteral("el archivo está en uso");
    }
    // The symbolic name is the same in every language and can be looked up.
    const char* name = strerrorname_np(error);
    // The name is null for an unknown number: EINVAL gives "error del sistema EINVAL", 9999 gives
    // "error del sistema 9999".
    return QStringLiteral("error del sistema %1").arg(name ? QString::fromLatin1(name) : QString::number(error));
}

}  // namespace file_replace
