<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Add Photos</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Remove Photos</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Start convert</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Convert Selected Photos</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Convert All Photos</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>These photos could not be converted:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>and %Ln more</numerusform>
            <numerusform>and %Ln more</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>only the cover image could be converted</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>a frame could not be read</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Quality:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Duration:</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>Overwrite existing files</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>The selected folder does not exist.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>The folder you selected does not have write permissions.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Border</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Text Watermark</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Image Watermark</translation>
    </message>
</context>
</TS>
