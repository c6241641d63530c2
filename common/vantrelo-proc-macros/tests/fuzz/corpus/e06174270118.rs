struct S<⁅'a⁆: «⁅'b⁆», ⁅'b⁆, T: «⁅'a⁆»> («& ⁅'a⁆ T»)
