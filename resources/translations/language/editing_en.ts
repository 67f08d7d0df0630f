<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Apply Convert Settings</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>Pix</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Failed to export file.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Only the cover image of this sequence can be shown.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Export</translation>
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
        <source>IDS_NAME</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Option:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Export Current Frame</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Export All Frames</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Export Animation</translation>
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
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Apply Convert Settings</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>The selected folder does not exist.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>The folder you selected does not have write permissions.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>The export would replace the file it is made from. Choose another name or folder.</translation>
    </message>
</context>
</TS>
