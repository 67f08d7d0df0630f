<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="el_GR">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Εφαρμογή ρυθμίσεων μετατροπής</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Πίσω</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Εξαγωγή</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>πίξελ</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Αποτυχία εξαγωγής αρχείου.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Μόνο η εικόνα εξωφύλλου αυτής της ακολουθίας μπορεί να εμφανιστεί.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Εξαγωγή</translation>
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
        <source>IDS_NAME</source>
        <translation>Όνομα:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Επιλογή:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Εξαγωγή τρέχοντος καρέ</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Εξαγωγή όλων των καρέ</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Εξαγωγή κινούμενης εικόνας</translation>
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
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Εφαρμογή ρυθμίσεων μετατροπής</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Άκυρο</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Ο επιλεγμένος φάκελος δεν υπάρχει.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Δεν έχετε δικαίωμα εγγραφής στον επιλεγμένο φάκελο.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>Η εξαγωγή θα αντικαθιστούσε το αρχείο από το οποίο δημιουργείται. Επιλέξτε άλλο όνομα ή φάκελο.</translation>
    </message>
</context>
</TS>
