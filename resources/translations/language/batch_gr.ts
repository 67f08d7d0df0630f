<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="el_GR">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Προσθήκη φωτογραφιών</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Αφαίρεση φωτογραφιών</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Έναρξη μετατροπής</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Μετατροπή επιλεγμένων φωτογραφιών</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Μετατροπή όλων των φωτογραφιών</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Μετατροπή</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Δεν ήταν δυνατή η μετατροπή αυτών των φωτογραφιών:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>και %Ln ακόμη</numerusform>
            <numerusform>και %Ln ακόμη</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>μόνο η εικόνα εξωφύλλου μπόρεσε να μετατραπεί</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>ένα καρέ δεν ήταν δυνατό να διαβαστεί</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Μαζική μετατροπή</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Έξοδος:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Επιλογή</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Μορφή:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Ποιότητα:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Διάρκεια:</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>Αντικατάσταση υπαρχόντων αρχείων</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Άκυρο</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Μετατροπή</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Ο επιλεγμένος φάκελος δεν υπάρχει.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Δεν έχετε δικαίωμα εγγραφής στον επιλεγμένο φάκελο.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Αλλαγή μεγέθους</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Μετονομασία</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Περιστροφή</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Περίγραμμα</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Υδατογράφημα κειμένου</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Υδατογράφημα εικόνας</translation>
    </message>
</context>
</TS>
