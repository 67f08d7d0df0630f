<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_AE">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>إضافة صور</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>إزالة الصور</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>بدء التحويل</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>تحويل الصور المحددة</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>تحويل كل الصور</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>تحويل</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>تعذر تحويل هذه الصور:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>و%Ln صورة أخرى</numerusform>
            <numerusform>وصورة أخرى</numerusform>
            <numerusform>وصورتان أخريان</numerusform>
            <numerusform>و%Ln صور أخرى</numerusform>
            <numerusform>و%Ln صورة أخرى</numerusform>
            <numerusform>و%Ln صورة أخرى</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>أمكن تحويل صورة الغلاف فقط</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>تعذرت قراءة أحد الإطارات</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>تحويل جماعي</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>الإخراج:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>تحديد</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>الصيغة:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>الجودة:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>المدة:</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>استبدال الملفات الموجودة</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>تحويل</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>المجلد المحدد غير موجود.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>لا تملك صلاحية الكتابة في المجلد الذي حددته.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>تغيير الحجم</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>إعادة التسمية</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>تدوير</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>الإطار</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>علامة مائية نصية</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>علامة مائية بصورة</translation>
    </message>
</context>
</TS>
