/*
 * Fills the single process-wide BatchOptions record from IQSettings when it is built and hands out
 * that lazily created record.
 */
#include "convert/batchoptions.h"

#include "common/iqsettings.h"

BatchOptions::BatchOptions()
{
    loadSettings();
}

void BatchOptions::loadSettings()
{
    IQSettings *store = IQSettings::instance();
    outputDir = store->lastBatchDir();
    quality = store->batchQuality();
    webpQuality = store->batchWebpQuality();
}

BatchOptions *batchOptions()
{
    static BatchOptions *options = new BatchOptions;
    return options;
}
