<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Ouvrir un fichier</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Sélectionner un dossier</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Enregistrer le fichier</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Aucun navigateur web n'a pu être ouvert. L'adresse est :</translation>
    </message>
</context>
</TS>
