union U<T: «Copy»> where «T : Clone» {t: «T»}
