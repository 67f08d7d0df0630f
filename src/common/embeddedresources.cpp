/*
 * Registers the library's five compiled-in resource collections so ":/" paths resolve.
 */
#include "common/embeddedresources.h"

#include <QtGlobal>

void initEmbeddedResources()
{
    Q_INIT_RESOURCE(translations);
    Q_INIT_RESOURCE(update);
    Q_INIT_RESOURCE(editing);
    Q_INIT_RESOURCE(shell);
    Q_INIT_RESOURCE(panels);
}
