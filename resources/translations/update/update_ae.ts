<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_AE">
<context>
    <name>Downloader</name>
    <message>
        <source>Updater</source>
        <translation>أداة التحديث</translation>
    </message>
    <message>
        <source>Downloading updates</source>
        <translation>جارٍ تنزيل التحديثات</translation>
    </message>
    <message>
        <source>Time remaining: 0 minutes</source>
        <translation>الوقت المتبقي: 0 دقيقة</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>إيقاف</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes</source>
        <translation>
            <numerusform>%Ln بايت</numerusform>
            <numerusform>بايت واحد</numerusform>
            <numerusform>بايتان</numerusform>
            <numerusform>%Ln بايتات</numerusform>
            <numerusform>%Ln بايتًا</numerusform>
            <numerusform>%Ln بايت</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 ك.ب</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 م.ب</translation>
    </message>
    <message numerus="yes">
        <source>about %Ln hours</source>
        <translation>
            <numerusform>حوالي %Ln ساعة</numerusform>
            <numerusform>حوالي ساعة واحدة</numerusform>
            <numerusform>حوالي ساعتين</numerusform>
            <numerusform>حوالي %Ln ساعات</numerusform>
            <numerusform>حوالي %Ln ساعة</numerusform>
            <numerusform>حوالي %Ln ساعة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <translation>
            <numerusform>%Ln دقيقة</numerusform>
            <numerusform>دقيقة واحدة</numerusform>
            <numerusform>دقيقتان</numerusform>
            <numerusform>%Ln دقائق</numerusform>
            <numerusform>%Ln دقيقة</numerusform>
            <numerusform>%Ln دقيقة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <translation>
            <numerusform>%Ln ثانية</numerusform>
            <numerusform>ثانية واحدة</numerusform>
            <numerusform>ثانيتان</numerusform>
            <numerusform>%Ln ثوانٍ</numerusform>
            <numerusform>%Ln ثانية</numerusform>
            <numerusform>%Ln ثانية</numerusform>
        </translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>غير معروف</translation>
    </message>
    <message>
        <source>Time remaining: %1</source>
        <translation>الوقت المتبقي: %1</translation>
    </message>
    <message>
        <source>Downloading Updates...</source>
        <translation>جارٍ تنزيل التحديثات...</translation>
    </message>
    <message>
        <source>Time Remaining: Unknown</source>
        <translation>الوقت المتبقي: غير معروف</translation>
    </message>
    <message>
        <source>Downloading updates (%1 of %2)</source>
        <translation>جارٍ تنزيل التحديثات (%1 من %2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>خطأ</translation>
    </message>
    <message>
        <source>Cannot execute downloaded package!</source>
        <translation>تعذّر تشغيل الحزمة التي تم تنزيلها!</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Download complete!</source>
        <translation>اكتمل التنزيل!</translation>
    </message>
    <message>
        <source>The installer will open separately...</source>
        <translation>سيفتح برنامج التثبيت بشكل منفصل...</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application. This is a mandatory update, exiting now will close the application</source>
        <translation>لتثبيت التحديث، قد تحتاج إلى إنهاء التطبيق. هذا تحديث إلزامي، والخروج الآن سيغلق التطبيق</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>لتثبيت التحديث، قد تحتاج إلى إنهاء التطبيق.</translation>
    </message>
    <message>
        <source>Click &quot;%1&quot; to begin installing the update</source>
        <translation>انقر على &quot;%1&quot; لبدء تثبيت التحديث</translation>
    </message>
    <message>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>انقر على زر &quot;فتح&quot; لتطبيق التحديث</translation>
    </message>
    <message>
        <source>Cannot find downloaded update!</source>
        <translation>تعذّر العثور على التحديث الذي تم تنزيله!</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>هل تريد بالتأكيد إلغاء التنزيل؟ هذا تحديث إلزامي، والخروج الآن سيغلق التطبيق</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download?</source>
        <translation>هل تريد بالتأكيد إلغاء التنزيل؟</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Version %1 of %2 has been released!</source>
        <translation>صدر الإصدار %1 من %2!</translation>
    </message>
    <message>
        <source>Would you like to download the update now? This is a mandatory update, exiting now will close the application.</source>
        <translation>هل تريد تنزيل التحديث الآن؟ هذا تحديث إلزامي، والخروج الآن سيغلق التطبيق.</translation>
    </message>
    <message>
        <source>Would you like to download the update now?</source>
        <translation>هل تريد تنزيل التحديث الآن؟</translation>
    </message>
    <message>
        <source>Congratulations! You are running the latest version of %1</source>
        <translation>تهانينا! أنت تستخدم أحدث إصدار من %1</translation>
    </message>
    <message>
        <source>No updates are available for the moment</source>
        <translation>لا توجد تحديثات متاحة في الوقت الحالي</translation>
    </message>
</context>
</TS>
