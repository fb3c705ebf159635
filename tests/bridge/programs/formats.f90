! One case per run, chosen by the number on standard input: formats held in character
! variables, as programs build them at run time.
program formats
  implicit none
  integer :: k, n, i, v, ios
  character(len=40) :: form
  character(len=80) :: msg
  character(len=12) :: text
  read(*,*) k
  select case (k)
  case (1)
    ! What follows the format's closing parenthesis is no part of it, on output and input.
    form = '(1X, I4, ''|'') and a note after it'
    write(*, form) 42
    form = '(I4)(I2) read as (I4)'
    text = '  17'
    read(text, form) v
    write(*, '(1X, I4)') v
  case (2)
    ! A text that is no format: the report says where and why.
    form = '(1X, I4, K3)'
    write(*, form) 1
  case (3)
    ! The same with IOSTAT= and IOMSG=: the status, and the message with where and why.
    form = '  (1X, I4'
    write(*, form, iostat=ios, iomsg=msg) 1
    write(*, '(1X, I4)') ios
    write(*, '(1X, A)') trim(msg)
  case (4)
    ! As many distinct formats as the next number says, each used once.
    read(*,*) n
    do i = 1, n
      write(form, '(A, I7, A)') '(I3, 1X, ''', i, ''')'
      write(text, form) mod(i, 1000)
    end do
    write(*, '(1X, A)') text
  case (5)
    ! A reason too long for one line of the report.
    form = '(E12.4E99999999)'
    write(*, form) 1.0
  end select
end program formats
