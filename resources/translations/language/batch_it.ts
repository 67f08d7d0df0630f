<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Aggiungi foto</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Rimuovi foto</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Avvia conversione</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Converti le foto selezionate</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Converti tutte le foto</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Converti</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Impossibile convertire queste foto:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>e un&apos;altra</numerusform>
            <numerusform>e altre %Ln</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>è stato possibile convertire solo l'immagine di copertina</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>non è stato possibile leggere un fotogramma</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Elaborazione in blocco</translation>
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
        <source>IDS_OVERWRITE</source>
        <translation>Sovrascrivi i file esistenti</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Converti</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>La cartella selezionata non esiste.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Non hai i permessi di scrittura per la cartella selezionata.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Ridimensiona</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Rinomina</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Ruota</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Bordo</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Filigrana di testo</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Filigrana immagine</translation>
    </message>
</context>
</TS>
