<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb_NO">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Bruk konverteringsinnstillinger</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Tilbake</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Eksporter</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Kunne ikke eksportere filen.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Bare forsidebildet i denne sekvensen kan vises.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Eksporter</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Lagre i:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Velg</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Navn:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Alternativ:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Eksporter gjeldende enkeltbilde</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Eksporter alle enkeltbilder</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Eksporter animasjon</translation>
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
        <translation>Varighet:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Bruk konverteringsinnstillinger</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Den valgte mappen finnes ikke.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Du har ikke skrivetilgang til den valgte mappen.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>Eksporten ville erstatte filen den lages fra. Velg et annet navn eller en annen mappe.</translation>
    </message>
</context>
</TS>
