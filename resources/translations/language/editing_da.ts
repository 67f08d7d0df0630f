<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da_DK">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Anvend konverteringsindstillinger</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Tilbage</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Eksportér</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Filen kunne ikke eksporteres.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Kun forsidebilledet af denne sekvens kan vises.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Eksportér</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Gem i:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Vælg</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Navn:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Indstilling:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Eksportér aktuelt billede</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Eksportér alle billeder</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Eksportér animation</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Filformat:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Kvalitet:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Varighed:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Anvend konverteringsindstillinger</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Annuller</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Den valgte mappe findes ikke.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Du har ikke skriveadgang til den valgte mappe.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>Eksporten ville erstatte den fil, den laves ud fra. Vælg et andet navn eller en anden mappe.</translation>
    </message>
</context>
</TS>
