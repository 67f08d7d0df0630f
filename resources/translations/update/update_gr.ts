<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="el_GR">
<context>
    <name>Downloader</name>
    <message>
        <source>Updater</source>
        <translation>Ενημέρωση</translation>
    </message>
    <message>
        <source>Downloading updates</source>
        <translation>Λήψη ενημερώσεων</translation>
    </message>
    <message>
        <source>Time remaining: 0 minutes</source>
        <translation>Υπολειπόμενος χρόνος: 0 λεπτά</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Άνοιγμα</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Διακοπή</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes</source>
        <translation>
            <numerusform>%Ln byte</numerusform>
            <numerusform>%Ln byte</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message numerus="yes">
        <source>about %Ln hours</source>
        <translation>
            <numerusform>περίπου %Ln ώρα</numerusform>
            <numerusform>περίπου %Ln ώρες</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <translation>
            <numerusform>%Ln λεπτό</numerusform>
            <numerusform>%Ln λεπτά</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <translation>
            <numerusform>%Ln δευτερόλεπτο</numerusform>
            <numerusform>%Ln δευτερόλεπτα</numerusform>
        </translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>άγνωστος</translation>
    </message>
    <message>
        <source>Time remaining: %1</source>
        <translation>Υπολειπόμενος χρόνος: %1</translation>
    </message>
    <message>
        <source>Downloading Updates...</source>
        <translation>Λήψη ενημερώσεων...</translation>
    </message>
    <message>
        <source>Time Remaining: Unknown</source>
        <translation>Υπολειπόμενος χρόνος: άγνωστος</translation>
    </message>
    <message>
        <source>Downloading updates (%1 of %2)</source>
        <translation>Λήψη ενημερώσεων (%1 από %2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Σφάλμα</translation>
    </message>
    <message>
        <source>Cannot execute downloaded package!</source>
        <translation>Δεν είναι δυνατή η εκτέλεση του πακέτου που λήφθηκε!</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Κλείσιμο</translation>
    </message>
    <message>
        <source>Download complete!</source>
        <translation>Η λήψη ολοκληρώθηκε!</translation>
    </message>
    <message>
        <source>The installer will open separately...</source>
        <translation>Το πρόγραμμα εγκατάστασης θα ανοίξει ξεχωριστά...</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application. This is a mandatory update, exiting now will close the application</source>
        <translation>Για την εγκατάσταση της ενημέρωσης ίσως χρειαστεί να τερματίσετε την εφαρμογή. Πρόκειται για υποχρεωτική ενημέρωση· αν βγείτε τώρα, η εφαρμογή θα κλείσει</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>Για την εγκατάσταση της ενημέρωσης ίσως χρειαστεί να τερματίσετε την εφαρμογή.</translation>
    </message>
    <message>
        <source>Click &quot;%1&quot; to begin installing the update</source>
        <translation>Κάντε κλικ στο «%1» για να ξεκινήσει η εγκατάσταση της ενημέρωσης</translation>
    </message>
    <message>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>Κάντε κλικ στο κουμπί «Άνοιγμα» για να εφαρμοστεί η ενημέρωση</translation>
    </message>
    <message>
        <source>Cannot find downloaded update!</source>
        <translation>Δεν βρέθηκε η ενημέρωση που λήφθηκε!</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>Θέλετε σίγουρα να ακυρώσετε τη λήψη; Πρόκειται για υποχρεωτική ενημέρωση· αν βγείτε τώρα, η εφαρμογή θα κλείσει</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download?</source>
        <translation>Θέλετε σίγουρα να ακυρώσετε τη λήψη;</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Version %1 of %2 has been released!</source>
        <translation>Κυκλοφόρησε η έκδοση %1 του %2!</translation>
    </message>
    <message>
        <source>Would you like to download the update now? This is a mandatory update, exiting now will close the application.</source>
        <translation>Θέλετε να κατεβάσετε την ενημέρωση τώρα; Πρόκειται για υποχρεωτική ενημέρωση· αν βγείτε τώρα, η εφαρμογή θα κλείσει.</translation>
    </message>
    <message>
        <source>Would you like to download the update now?</source>
        <translation>Θέλετε να κατεβάσετε την ενημέρωση τώρα;</translation>
    </message>
    <message>
        <source>Congratulations! You are running the latest version of %1</source>
        <translation>Συγχαρητήρια! Χρησιμοποιείτε την πιο πρόσφατη έκδοση του %1</translation>
    </message>
    <message>
        <source>No updates are available for the moment</source>
        <translation>Δεν υπάρχουν διαθέσιμες ενημερώσεις προς το παρόν</translation>
    </message>
</context>
</TS>
