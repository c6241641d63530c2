struct S<#[a]>;
