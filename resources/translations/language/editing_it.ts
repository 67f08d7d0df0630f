<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Applica impostazioni di conversione</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Esportazione del file non riuscita.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Di questa sequenza è possibile mostrare solo l'immagine di copertina.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Salva in:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Seleziona</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Opzione:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Esporta fotogramma corrente</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Esporta tutti i fotogrammi</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Esporta animazione</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Formato:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Qualità:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Durata:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Applica impostazioni di conversione</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>La cartella selezionata non esiste.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Non hai i permessi di scrittura per la cartella selezionata.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>L'esportazione sostituirebbe il file da cui viene creata. Scegli un altro nome o un'altra cartella.</translation>
    </message>
</context>
</TS>
