<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>SablonaDetail</class>
 <widget class="QWidget" name="SablonaDetail">
  <property name="geometry">
   <rect>
    <x>0</x>
    <y>0</y>
    <width>600</width>
    <height>90</height>
   </rect>
  </property>
  <layout class="QGridLayout" name="gridLayout">
   <item row="0" column="0" colspan="2">
    <widget class="QLabel" name="labNapoveda">
     <property name="text">
      <string>Vložte popisky a editační pole. Pole propojíte s údajem seznamu vlastností „DataField“ (název pole).</string>
     </property>
     <property name="wordWrap">
      <bool>true</bool>
     </property>
    </widget>
   </item>
   <item row="1" column="0">
    <widget class="QLabel" name="labId">
     <property name="text">
      <string>Id</string>
     </property>
    </widget>
   </item>
   <item row="1" column="1">
    <widget class="QLineEdit" name="editId">
     <property name="DataField" stdset="0">
      <string>id</string>
     </property>
    </widget>
   </item>
  </layout>
 </widget>
 <resources/>
 <connections/>
</ui>
